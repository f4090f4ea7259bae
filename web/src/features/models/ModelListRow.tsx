// One row of the library's list view: emoji, name over file name, the file
// count of a project's row, age, extension, and the edit and delete buttons
// (each only when its callback is given).

import { memo, type MouseEvent } from 'react';
import type { Model } from '@/lib/native/types';
import { extensionEmoji } from '@/lib/format/extensionEmoji';
import { formatRelativeDate } from '@/lib/format/dates';
import { joinClasses } from '@/lib/format/joinClasses';

export interface ModelListRowProps {
  model: Model;
  count?: number;
  selected?: boolean;
  onClick?: (model: Model) => void;
  onDelete?: (model: Model) => void;
  onEdit?: (model: Model) => void;
}

// Drawn again only when one of its properties changes.
export const ModelListRow = memo(function ModelListRow({
  model,
  count = 1,
  selected = false,
  onClick,
  onDelete,
  onEdit,
}: ModelListRowProps) {
  const act = (action: (model: Model) => void) => (event: MouseEvent) => {
    event.stopPropagation();
    action(model);
  };
  return (
    <div
      data-testid="model-row"
      data-model-id={model.id}
      data-selected={selected ? 'true' : 'false'}
      onClick={() => onClick?.(model)}
      className={joinClasses(
        'flex cursor-pointer items-center gap-4 rounded-xl border p-3 transition-colors',
        selected ? 'border-accent bg-accent/10' : 'border-line bg-card hover:border-line-strong',
      )}
    >
      <span className="text-2xl">{extensionEmoji(model.extension)}</span>
      <div className="min-w-0 flex-1">
        <p className="truncate text-sm font-medium text-ink">{model.name}</p>
        <p className="truncate text-xs text-ink-dim">{model.original_filename}</p>
      </div>
      {count > 1 && (
        <span className="rounded bg-accent px-1.5 py-0.5 text-[10px] font-semibold text-on-accent">{count} files</span>
      )}
      <span className="text-xs text-ink-dim">{formatRelativeDate(model.created_at)}</span>
      <span className="rounded bg-elevated px-1.5 py-0.5 font-mono text-xs text-ink-dim">.{model.extension}</span>
      {onEdit && (
        <button type="button" aria-label="Edit" onClick={act(onEdit)} className="rounded p-1 hover:bg-elevated">
          ✏️
        </button>
      )}
      {onDelete && (
        <button
          type="button"
          aria-label="Delete"
          onClick={act(onDelete)}
          className="rounded p-1 hover:bg-elevated hover:text-danger"
        >
          🗑️
        </button>
      )}
    </div>
  );
});
