// The panel in which the settings and About pages put each section. With
// `hover` it lifts on hover and shows a pointer; the caller's classes come
// last so that they win.

import type { HTMLAttributes } from 'react';
import { joinClasses } from '@/lib/format/joinClasses';

export interface CardProps extends HTMLAttributes<HTMLDivElement> {
  hover?: boolean;
}

export function Card({ hover = false, className, children, ...rest }: CardProps) {
  return (
    <div
      className={joinClasses(
        'bg-panel rounded-panel shadow-card border border-panel-line p-4',
        hover && 'card-hover cursor-pointer',
        className,
      )}
      {...rest}
    >
      {children}
    </div>
  );
}
