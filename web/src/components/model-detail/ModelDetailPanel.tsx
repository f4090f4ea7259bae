// The column at the right of a page that shows one selected model: its name,
// a preview chosen by the file's extension, its facts and tags, the print
// estimate for STL and OBJ files, and the actions that its owner offers.

import { ExternalLink, Eye, Pencil, Trash2, X } from 'lucide-react';
import type { Model } from '@/lib/native/types';
import { Badge } from '@/components/Badge';
import { Button } from '@/components/Button';
import { extensionEmoji } from '@/lib/format/extensionEmoji';
import { formatBytes } from '@/lib/format/bytes';
import { formatDate } from '@/lib/format/dates';
import { joinClasses } from '@/lib/format/joinClasses';
import { categoryBadgeLook } from '@/components/model-card/categoryBadge';
import { fileSizeOf, makerBadge, previewKind } from './modelFacts';
import { ModelPreview3D } from './ModelPreview3D';
import { SvgPreview } from './SvgPreview';
import { DxfPreview } from './DxfPreview';
import { ImagePreview } from './ImagePreview';
import { LaserFileInfo } from './LaserFileInfo';
import { PrintEstimate } from './PrintEstimate';

export interface ModelDetailPanelProps {
  model: Model;
  onClose: () => void;
  onDelete?: (model: Model) => void;
  onEdit?: (model: Model) => void;
  onOpen?: (model: Model) => void;
  onOpenInViewer?: (model: Model) => void;
  /** Called with a model id and a stored thumbnail path. */
  onThumbnailUpdate?: (modelId: string, thumbnailPath: string) => void;
}

function Preview({ model, onThumbnailUpdate }: Pick<ModelDetailPanelProps, 'model' | 'onThumbnailUpdate'>) {
  switch (previewKind(model.extension)) {
    case '3d':
      return <ModelPreview3D filePath={model.file_path} extension={model.extension} />;
    case 'svg':
      return (
        <SvgPreview
          filePath={model.file_path}
          modelId={model.thumbnail_path ? undefined : model.id}
          onThumbnailGenerated={(path) => onThumbnailUpdate?.(model.id, path)}
        />
      );
    case 'dxf':
      return <DxfPreview filePath={model.file_path} />;
    case 'image':
      return <ImagePreview filePath={model.file_path} name={model.name} fileSize={fileSizeOf(model)} />;
    case 'laser':
      return <LaserFileInfo model={model} />;
    default:
      return (
        <div className="flex h-full flex-col items-center justify-center gap-2">
          <span className="text-5xl">{extensionEmoji(model.extension)}</span>
          <p className="text-sm text-ink-faint">No preview available</p>
        </div>
      );
  }
}

function Fact({ label, value }: { label: string; value: string }) {
  return (
    <div className="flex gap-2 py-0.5 text-xs">
      <dt className="w-16 shrink-0 text-ink-faint">{label}</dt>
      <dd className="min-w-0 break-all text-ink-muted">{value}</dd>
    </div>
  );
}

export function ModelDetailPanel({
  model,
  onClose,
  onDelete,
  onEdit,
  onOpen,
  onOpenInViewer,
  onThumbnailUpdate,
}: ModelDetailPanelProps) {
  const size = fileSizeOf(model);
  const category = categoryBadgeLook(model.category);
  const maker = makerBadge(model.maker_category);
  const hasRow = onOpen || onEdit || onDelete;
  return (
    <aside
      className="animate-slide-in flex h-full w-80 shrink-0 flex-col border-l border-line bg-surface"
      data-testid="model-detail-panel"
    >
      <header className="flex items-center gap-2 px-4 py-3">
        <h2 className="font-display min-w-0 flex-1 truncate text-base font-bold text-ink" title={model.name}>
          {model.name}
        </h2>
        <button
          type="button"
          aria-label="Close"
          onClick={onClose}
          className="rounded-lg p-1 text-ink-dim hover:bg-elevated hover:text-ink-muted"
        >
          <X size={18} />
        </button>
      </header>
      <div
        className={joinClasses(
          'shrink-0 bg-elevated',
          // The laser-file card is text, not a picture: the area grows to show all of it.
          previewKind(model.extension) === 'laser' ? 'min-h-52' : 'h-52 overflow-hidden',
        )}
        data-testid="preview-area"
      >
        <Preview model={model} onThumbnailUpdate={onThumbnailUpdate} />
      </div>
      <div className="min-h-0 flex-1 overflow-y-auto px-4 py-3">
        <div className="mb-3 flex flex-wrap gap-1.5">
          <Badge variant={category.variant}>{category.name}</Badge>
          <Badge variant="cream">.{model.extension}</Badge>
          {maker && (
            <Badge variant="sage">
              {maker.emoji} {maker.label}
            </Badge>
          )}
        </div>
        <dl>
          <Fact label="File" value={model.original_filename} />
          {size !== null && <Fact label="Size" value={formatBytes(size)} />}
          <Fact label="Imported" value={formatDate(model.created_at)} />
          {model.description ? <Fact label="Note" value={model.description} /> : null}
        </dl>
        {model.tags && model.tags.length > 0 && (
          <div className="mt-2 flex flex-wrap gap-1" data-testid="model-tags">
            {model.tags.map((t) => (
              <span key={t.id} className="rounded-full bg-elevated px-2 py-0.5 text-[11px] text-ink-muted">
                #{t.name}
              </span>
            ))}
          </div>
        )}
        <PrintEstimate model={model} />
      </div>
      {(onOpenInViewer || hasRow) && (
        <div className="space-y-2 border-t border-line px-4 py-3">
          {onOpenInViewer && (
            <Button variant="primary" size="sm" className="w-full" onClick={() => onOpenInViewer(model)}>
              <Eye size={14} /> Open in Fennick Viewer
            </Button>
          )}
          {hasRow && (
            <div className="flex gap-2">
              {onOpen && (
                <Button variant="secondary" size="sm" className="flex-1" onClick={() => onOpen(model)}>
                  <ExternalLink size={14} /> Open
                </Button>
              )}
              {onEdit && (
                <Button variant="ghost" size="sm" aria-label="Edit" onClick={() => onEdit(model)}>
                  <Pencil size={14} />
                </Button>
              )}
              {onDelete && (
                <Button variant="danger" size="sm" aria-label="Delete" onClick={() => onDelete(model)}>
                  <Trash2 size={14} />
                </Button>
              )}
            </div>
          )}
        </div>
      )}
    </aside>
  );
}
