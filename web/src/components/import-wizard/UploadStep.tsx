// Step 1 of the wizard: the drop zone, the "Browse" button and the list of
// pending files with their editable display names.

import { FileIcon, Trash2, Upload } from 'lucide-react';
import { joinClasses } from '@/lib/format/joinClasses';
import { Button } from '@/components/Button';
import type { PendingFile } from './pendingFiles';

export interface UploadStepProps {
  files: readonly PendingFile[];
  dropHighlight: boolean;
  onBrowse: () => void;
  onRename: (index: number, displayName: string) => void;
  onRemove: (index: number) => void;
}

export function UploadStep({ files, dropHighlight, onBrowse, onRename, onRemove }: UploadStepProps) {
  return (
    <div className="flex flex-col gap-3">
      <p className="text-sm font-medium text-ink">
        <span className="mr-1 text-danger">*</span>Raw Model Files
      </p>
      <button
        type="button"
        data-testid="wizard-drop-zone"
        onClick={onBrowse}
        className={joinClasses(
          'flex flex-col items-center justify-center gap-2 rounded-2xl border-2 border-dashed px-4 py-8 transition-transform',
          dropHighlight
            ? 'scale-[1.01] border-accent bg-accent/10 text-accent'
            : 'border-line-strong bg-elevated text-ink-dim hover:border-accent/60',
        )}
      >
        <Upload size={28} />
        <span className="text-sm">{dropHighlight ? 'Drop files here' : 'Drag your files here or click to browse'}</span>
        <span className="text-xs text-ink-faint">
          Supported: stl, obj, glb, 3mf, svg, dxf, xcs, lbrn2, png, jpg, zip…
        </span>
      </button>
      <div>
        <Button variant="secondary" size="sm" onClick={onBrowse}>
          Browse
        </Button>
      </div>
      {files.length > 0 && (
        <div className="rounded-xl border border-line-strong">
          <p className="border-b border-line-strong px-3 py-2 text-xs text-ink-dim">
            Drag uploaded files here to add them into the root
          </p>
          <ul data-testid="wizard-file-list">
            {files.map((file, index) => (
              <li
                // Rows may repeat a path, so the position is part of the key.
                key={`${index}:${file.path}`}
                data-testid="wizard-file-row"
                className="flex items-center gap-2 border-b border-line-strong px-3 py-2 last:border-b-0"
              >
                <FileIcon size={18} className="shrink-0 text-ink-dim" />
                <div className="min-w-0 flex-1">
                  <div className="flex items-center text-sm">
                    <input
                      aria-label={`Name of ${file.name}`}
                      data-testid="wizard-display-name"
                      value={file.displayName}
                      onChange={(e) => onRename(index, e.target.value)}
                      className="input-field min-w-0 flex-1 py-1"
                    />
                    <span data-testid="wizard-file-ext" className="ml-1 text-ink-dim">
                      .{file.ext}
                    </span>
                  </div>
                  <p className="truncate text-xs text-ink-faint">{file.name}</p>
                </div>
                <button
                  type="button"
                  aria-label={`Remove ${file.name}`}
                  onClick={() => onRemove(index)}
                  className="rounded-lg p-1 text-ink-dim hover:text-danger"
                >
                  <Trash2 size={16} />
                </button>
              </li>
            ))}
          </ul>
        </div>
      )}
    </div>
  );
}
