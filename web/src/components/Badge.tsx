// A small inline label in one of five colour variants.

import type { HTMLAttributes } from 'react';
import { joinClasses } from '@/lib/format/joinClasses';

export type BadgeVariant = 'terracotta' | 'sage' | 'blue' | 'gray' | 'cream';

export interface BadgeProps extends HTMLAttributes<HTMLSpanElement> {
  variant?: BadgeVariant;
}

const VARIANTS: Record<BadgeVariant, string> = {
  terracotta: 'bg-terracotta-100 text-terracotta-700 dark:bg-terracotta-900/40 dark:text-terracotta-300',
  sage: 'bg-sage-100 text-sage-700 dark:bg-sage-900/40 dark:text-sage-300',
  blue: 'bg-[#dbeafe] text-[#1d4ed8] dark:bg-[#1e3a8a]/40 dark:text-[#93c5fd]',
  gray: 'bg-[#f3f4f6] text-[#4b5563] dark:bg-[#374151] dark:text-[#d1d5db]',
  cream:
    'bg-cream-100 text-cream-700 border border-cream-200 dark:bg-[#374151] dark:text-[#d1d5db] dark:border-[#4b5563]',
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
