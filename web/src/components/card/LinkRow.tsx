// One full-width row that opens an outside page: an icon, a label with an
// optional second line, and an outside-link mark at the right end.

import type { ReactNode } from 'react';
import { ExternalLink } from 'lucide-react';

export interface LinkRowProps {
  icon: ReactNode;
  label: string;
  /** A second line under the label, cut with an ellipsis when too long. */
  sub?: string;
  onClick: () => void;
}

export function LinkRow({ icon, label, sub, onClick }: LinkRowProps) {
  return (
    <button
      type="button"
      onClick={onClick}
      className="group w-full flex flex-row items-center gap-3 p-2 rounded-lg text-left hover:bg-panel-hover"
    >
      <span className="shrink-0 flex text-terracotta-500">{icon}</span>
      <span className="flex-1 min-w-0 flex flex-col">
        <span className="text-sm text-title">{label}</span>
        {sub !== undefined && <span className="text-xs text-caption font-mono truncate">{sub}</span>}
      </span>
      <ExternalLink size={13} aria-hidden="true" className="shrink-0 text-icon-idle group-hover:text-terracotta-500" />
    </button>
  );
}
