// A small inline label in one of five colour variants.

import type { HTMLAttributes } from 'react';
import { joinClasses } from '@/lib/format/joinClasses';

export type BadgeVariant = 'terracotta' | 'sage' | 'blue' | 'gray' | 'cream';

export interface BadgeProps extends HTMLAttributes<HTMLSpanElement> {
  variant?: BadgeVariant;
}

const VARIANTS: Record<BadgeVariant, string> = {
  terracotta: 'bg-badge-terracotta text-badge-terracotta-ink',
  sage: 'bg-badge-sage text-badge-sage-ink',
  blue: 'bg-badge-blue text-badge-blue-ink',
  gray: 'bg-badge-gray text-badge-gray-ink',
  cream: 'bg-badge-cream text-badge-cream-ink border border-badge-cream-line',
};

export function Badge({ variant = 'gray', className, children, ...rest }: BadgeProps) {
  return (
    <span
      className={joinClasses(
        'inline-flex items-center justify-center px-2 py-0.5 rounded-lg text-xs font-medium',
        VARIANTS[variant],
        className,
      )}
      {...rest}
    >
      {children}
    </span>
  );
}
