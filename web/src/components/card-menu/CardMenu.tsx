// The ⋮ menu of a card: a button that opens a list of actions below it (or
// above, where the page has no room). The card owns the open state, so that
// it can rise over its neighbours while the menu is open. Choosing an entry
// closes the menu before the entry's action runs; leaving the list closes it.
// Clicks inside never reach the card.

import type { MouseEvent } from 'react';
import { EllipsisVertical, type LucideIcon } from 'lucide-react';
import { joinClasses } from '@/lib/format/joinClasses';
import { useMenuPlacement } from './useMenuPlacement';

export interface CardMenuEntry {
  label: string;
  icon: LucideIcon;
  onSelect: () => void;
  danger?: boolean;
}

/** "tile": over a model card's picture; "panel": on a warm card of the projects list. */
export type CardMenuLook = 'tile' | 'panel';

export interface CardMenuProps {
  look: CardMenuLook;
  /** The button's accessible name. */
  label: string;
  buttonTestId: string;
  entries: CardMenuEntry[];
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** Places the menu's anchor on the card. */
  className?: string;
}

const LOOKS: Record<
  CardMenuLook,
  { button: string; iconSize: number; list: string; below: string; entry: string; plain: string; danger: string }
> = {
  tile: {
    button: 'rounded-md bg-overlay/50 p-1 text-on-fill opacity-0 transition-opacity group-hover:opacity-100',
    iconSize: 14,
    list: 'min-w-[140px] overflow-hidden rounded-lg border border-line-strong bg-card',
    below: 'top-full mt-1',
    entry: 'px-3 py-1.5 text-left text-xs hover:bg-elevated',
    plain: 'text-ink-muted',
    danger: 'text-danger',
  },
  panel: {
    button:
      'rounded-lg p-1.5 text-caption opacity-0 transition-opacity hover:bg-panel-hover group-hover:opacity-100 focus:opacity-100',
    iconSize: 15,
    list: 'min-w-[130px] animate-fade-in rounded-2xl border border-panel-line bg-panel',
    below: 'top-8',
    entry: 'px-3 py-2 text-sm',
    plain: 'text-body hover:bg-panel-tint',
    danger: 'text-danger-item hover:bg-danger-notice',
  },
};

export function CardMenu({ look, label, buttonTestId, entries, open, onOpenChange, className }: CardMenuProps) {
  const { anchorRef, menuRef, upward } = useMenuPlacement(open);
  const style = LOOKS[look];
  const stop = (event: MouseEvent) => event.stopPropagation();

  return (
    <div ref={anchorRef} className={className} onClick={stop}>
      <button
        type="button"
        aria-label={label}
        data-testid={buttonTestId}
        onClick={() => onOpenChange(!open)}
        className={style.button}
      >
        <EllipsisVertical size={style.iconSize} />
      </button>
      {open && (
        <div
          ref={menuRef}
          role="menu"
          onMouseLeave={() => onOpenChange(false)}
          className={joinClasses(
            'absolute right-0 py-1 shadow-xl',
            style.list,
            upward ? 'bottom-full mb-1' : style.below,
          )}
        >
          {entries.map(({ label: text, icon: Icon, onSelect, danger }) => (
            <button
              key={text}
              type="button"
              role="menuitem"
              onClick={() => {
                onOpenChange(false);
                onSelect();
              }}
              className={joinClasses(
                'flex w-full items-center gap-2',
                style.entry,
                danger ? style.danger : style.plain,
              )}
            >
              <Icon size={13} />
              {text}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
