// The centred notice a page shows when it has nothing to list.

import type { ReactNode } from 'react';

export interface EmptyStateProps {
  emoji?: string;
  title: string;
  description?: string;
  action?: ReactNode;
}

export function EmptyState({ emoji = '📭', title, description, action }: EmptyStateProps) {
  return (
    <div className="flex flex-col items-center justify-center py-16 text-center animate-fade-in">
      <div className="text-5xl mb-4">{emoji}</div>
      <h3 className="font-display font-semibold text-lg text-title mb-1">{title}</h3>
      {description && <p className="text-sm text-caption max-w-xs mb-5">{description}</p>}
      {action}
    </div>
  );
}
