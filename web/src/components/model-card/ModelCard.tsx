// One tile of the model grid, shared by the library page and a project's
// page: the picture area with its badges and menu, then the name and age.
// Each action callback is called with the card's `model`; an action whose
// callback is not given is left out of the menu.

import { memo, useContext, useLayoutEffect, useRef, useState } from 'react';
import { ExternalLink, Eye, Pen, Trash2 } from 'lucide-react';
import type { Model } from '@/lib/native/types';
import { formatRelativeDate } from '@/lib/format/dates';
import { joinClasses } from '@/lib/format/joinClasses';
import { categoryBadgeLook } from './categoryBadge';
import { cardPicture, cardPictureBox, cardPictureSource } from './pictureRule';
import { CardPictureWidth } from './pictureWidth';
import { CardMenu, type CardMenuEntry } from '@/components/card-menu/CardMenu';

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
  const picture = cardPicture(model, pictureFailed);
  // The picture is asked for at the size of its area; when the scaled one
  // fails to load, the stored file is tried before the card gives up.
  const gridWidth = useContext(CardPictureWidth);
  const areaRef = useRef<HTMLDivElement>(null);
  const [measuredWidth, setMeasuredWidth] = useState<number | null>(null);
  const [sizedFailedSrc, setSizedFailedSrc] = useState<string | null>(null);
  useLayoutEffect(() => {
    if (gridWidth === null && areaRef.current) setMeasuredWidth(areaRef.current.clientWidth);
  }, [gridWidth]);
  const areaWidth = gridWidth ?? measuredWidth;
  const box = areaWidth === null ? null : cardPictureBox(areaWidth, window.devicePixelRatio);
  const plainSrc = cardPictureSource(model, null, false);
  const sizedSrc = cardPictureSource(model, box, sizedFailedSrc === plainSrc);
  const pictureError = () => {
    if (sizedSrc !== plainSrc) setSizedFailedSrc(plainSrc);
    else setPictureFailed(true);
  };
  const badge = categoryBadgeLook(model.category);

  const entries: CardMenuEntry[] = [];
  if (onEdit) entries.push({ label: 'Edit', icon: Pen, onSelect: () => onEdit(model) });
  if (onOpen) entries.push({ label: 'Open file', icon: ExternalLink, onSelect: () => onOpen(model) });
  if (onOpenInViewer) {
    entries.push({ label: 'Open in Fennick Viewer', icon: Eye, onSelect: () => onOpenInViewer(model) });
  }
  if (onDelete) entries.push({ label: 'Delete', icon: Trash2, onSelect: () => onDelete(model), danger: true });

  return (
    <div
      data-testid="model-card"
      data-model-id={model.id}
      data-selected={selected ? 'true' : 'false'}
      onClick={() => onClick?.(model)}
      className={joinClasses(
        'group relative cursor-pointer rounded-xl border bg-card transition-all duration-200',
        // Over the neighbouring cards while its menu is open.
        menuOpen && 'z-(--layer-raised)',
        selected
          ? 'border-accent outline outline-1 outline-accent'
          : 'border-line hover:-translate-y-0.5 hover:border-line-strong hover:shadow-xl',
      )}
    >
      <div
        ref={areaRef}
        className="relative flex aspect-[4/3] items-center justify-center overflow-hidden rounded-t-xl bg-elevated"
      >
        {picture.kind === 'picture' && areaWidth !== null && (
          <img
            src={sizedSrc}
            alt={model.name}
            // Decoded off the main thread, so a row coming into view does
            // not hold up the frame.
            decoding="async"
            className="h-full w-full object-cover"
            onError={pictureError}
          />
        )}
        {picture.kind === 'drawing' && (
          <img
            src={picture.src}
            alt={model.name}
            draggable={false}
            // On a white sheet in both themes, so that strokes of any colour stay visible.
            className="pointer-events-none max-h-[80%] max-w-[80%] border border-line bg-sheet object-contain p-1"
          />
        )}
        {picture.kind === 'label' && (
          <div className="flex h-12 w-12 items-center justify-center rounded-lg bg-elevated font-mono text-ink-dim">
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
          <span className="absolute right-2 bottom-2 rounded bg-accent px-1.5 py-0.5 text-[10px] font-semibold text-on-accent">
            {fileCount} files
          </span>
        )}
        {selected && (
          <span className="absolute bottom-2 left-2 flex h-5 w-5 items-center justify-center rounded-full bg-accent text-xs text-on-fill">
            ✓
          </span>
        )}
      </div>
      {entries.length > 0 && (
        <CardMenu
          look="tile"
          label="Model actions"
          buttonTestId="model-card-menu"
          entries={entries}
          open={menuOpen}
          onOpenChange={setMenuOpen}
          className="absolute top-2 right-2"
        />
      )}

      <div className="p-3">
        <p className="truncate text-sm font-medium text-ink">{model.name}</p>
        <p className="text-xs text-ink-dim">{formatRelativeDate(model.created_at)}</p>
      </div>
    </div>
  );
});
