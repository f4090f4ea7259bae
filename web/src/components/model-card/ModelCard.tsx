// One tile of the model grid, shared by the library page and a project's
// page: the picture area with its badges and menu, then the name and age.
// Each action callback is called with the card's `model`; an action whose
// callback is not given is left out of the menu.

import { memo, useState, type MouseEvent } from 'react';
import { EllipsisVertical, ExternalLink, Eye, Pen, Trash2 } from 'lucide-react';
import type { Model } from '@/lib/native/types';
import { formatRelativeDate } from '@/lib/format/dates';
import { joinClasses } from '@/lib/format/joinClasses';
import { categoryBadgeLook } from './categoryBadge';
import { cardPicture } from './pictureRule';
import { useMenuPlacement } from '@/components/card-menu/useMenuPlacement';

export interface ModelCardProps {
  model: Model;
  fileCount?: number;
  selected?: boolean;
  onClick?: (model: Model) => void;
  onDelete?: (model: Model) => void;
  onEdit?: (model: Model) => void;
  onOpen?: (model: Model) => void;
  onOpenInViewer?: (model: Model) => void;
}

interface MenuEntry {
  label: string;
  icon: typeof Pen;
  action: (model: Model) => void;
  danger?: boolean;
}

// Drawn again only when one of its properties changes.
export const ModelCard = memo(function ModelCard({
  model,
  fileCount,
  selected = false,
  onClick,
  onDelete,
  onEdit,
  onOpen,
  onOpenInViewer,
}: ModelCardProps) {
  const [pictureFailed, setPictureFailed] = useState(false);
  const [menuOpen, setMenuOpen] = useState(false);
  const { anchorRef, menuRef, upward } = useMenuPlacement(menuOpen);
  const picture = cardPicture(model, pictureFailed);
  const badge = categoryBadgeLook(model.category);

  const entries: MenuEntry[] = [];
  if (onEdit) entries.push({ label: 'Edit', icon: Pen, action: onEdit });
  if (onOpen) entries.push({ label: 'Open file', icon: ExternalLink, action: onOpen });
  if (onOpenInViewer) entries.push({ label: 'Open in Fennick Viewer', icon: Eye, action: onOpenInViewer });
  if (onDelete) entries.push({ label: 'Delete', icon: Trash2, action: onDelete, danger: true });

  const stop = (event: MouseEvent) => event.stopPropagation();

  return (
    <div
      data-testid="model-card"
      data-model-id={model.id}
      data-selected={selected ? 'true' : 'false'}
      onClick={() => onClick?.(model)}
      className={joinClasses(
        'group relative cursor-pointer rounded-xl border bg-(--mw-card) transition-all duration-200',
        // Over the neighbouring cards while its menu is open.
        menuOpen && 'z-(--layer-raised)',
        selected
          ? 'border-(--mw-accent) outline outline-1 outline-(--mw-accent)'
          : 'border-(--mw-border) hover:-translate-y-0.5 hover:border-(--mw-border-sub) hover:shadow-xl',
      )}
    >
      <div className="relative flex aspect-[4/3] items-center justify-center overflow-hidden rounded-t-xl bg-(--mw-elevated)">
        {picture.kind === 'picture' && (
          <img
            src={picture.src}
            alt={model.name}
            // Decoded off the main thread, so a row coming into view does
            // not hold up the frame.
            decoding="async"
            className="h-full w-full object-cover"
            onError={() => setPictureFailed(true)}
          />
        )}
        {picture.kind === 'drawing' && (
          <img
            src={picture.src}
            alt={model.name}
            draggable={false}
            // On a white sheet in both themes, so that strokes of any colour stay visible.
            className="pointer-events-none max-h-[80%] max-w-[80%] border border-(--mw-border) bg-white object-contain p-1"
          />
        )}
        {picture.kind === 'label' && (
          <div className="flex h-12 w-12 items-center justify-center rounded-lg bg-(--mw-elevated) font-mono text-(--mw-text-dim)">
            .{picture.extension}
          </div>
        )}

        <span
          className={joinClasses(
            'absolute top-2 left-2 rounded px-1.5 py-0.5 text-[10px] font-bold uppercase',
            badge.className,
          )}
        >
          {badge.label}
        </span>

        {fileCount !== undefined && fileCount > 1 && (
          <span className="absolute right-2 bottom-2 rounded bg-(--mw-accent) px-1.5 py-0.5 text-[10px] font-semibold text-black">
            {fileCount} files
          </span>
        )}
        {selected && (
          <span className="absolute bottom-2 left-2 flex h-5 w-5 items-center justify-center rounded-full bg-(--mw-accent) text-xs text-white">
            ✓
          </span>
        )}
      </div>
      {entries.length > 0 && (
        <div ref={anchorRef} className="absolute top-2 right-2" onClick={stop}>
          <button
            type="button"
            aria-label="Model actions"
            data-testid="model-card-menu"
            onClick={() => setMenuOpen((open) => !open)}
            className="rounded-md bg-black/50 p-1 text-white opacity-0 transition-opacity group-hover:opacity-100"
          >
            <EllipsisVertical size={14} />
          </button>
          {menuOpen && (
            <div
              ref={menuRef}
              role="menu"
              onMouseLeave={() => setMenuOpen(false)}
              className={joinClasses(
                'absolute right-0 min-w-[140px] overflow-hidden rounded-lg border border-(--mw-border-sub) bg-(--mw-card) py-1 shadow-xl',
                upward ? 'bottom-full mb-1' : 'top-full mt-1',
              )}
            >
              {entries.map(({ label, icon: Icon, action, danger }) => (
                <button
                  key={label}
                  type="button"
                  role="menuitem"
                  onClick={() => {
                    setMenuOpen(false);
                    action(model);
                  }}
                  className={joinClasses(
                    'flex w-full items-center gap-2 px-3 py-1.5 text-left text-xs hover:bg-(--mw-elevated)',
                    danger ? 'text-red-500' : 'text-(--mw-text-muted)',
                  )}
                >
                  <Icon size={13} />
                  {label}
                </button>
              ))}
            </div>
          )}
        </div>
      )}

      <div className="p-3">
        <p className="truncate text-sm font-medium text-(--mw-text)">{model.name}</p>
        <p className="text-xs text-(--mw-text-dim)">{formatRelativeDate(model.created_at)}</p>
      </div>
    </div>
  );
});
