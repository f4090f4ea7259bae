// Card for laser-program files (XCS, LBRN2, AI), which have no preview.

import type { Model } from '@/lib/native/types';
import { formatBytes } from '@/lib/format/bytes';
import { fileSizeOf, laserFileType } from './modelFacts';

export interface LaserFileInfoProps {
  model: Model;
}

function importedDate(timestamp: string): string {
  const d = new Date(timestamp);
  return Number.isNaN(d.getTime()) ? timestamp : d.toLocaleDateString();
}

export function LaserFileInfo({ model }: LaserFileInfoProps) {
  const size = fileSizeOf(model);
  const rows: Array<[string, string]> = [
    ['Type', laserFileType(model.extension)],
    ['Original file', model.original_filename],
    ...(size !== null ? [['File size', formatBytes(size)] as [string, string]] : []),
    ['Imported', importedDate(model.created_at)],
  ];
  return (
    <div className="flex flex-col items-center gap-2 p-3 text-center" data-testid="laser-file-info">
      <div className="flex h-14 w-14 items-center justify-center rounded-2xl bg-card text-3xl">⚡</div>
      <h3 className="font-display text-sm font-semibold text-ink">{model.name}</h3>
      <span className="font-mono text-xs text-ink-dim">.{model.extension.toUpperCase()}</span>
      <dl className="w-full rounded-xl bg-card p-2 text-left text-xs">
        {rows.map(([label, value]) => (
          <div key={label} className="flex gap-2 py-0.5">
            <dt className="w-24 shrink-0 text-ink-faint">{label}</dt>
            <dd className="break-all text-ink-muted">{value}</dd>
          </div>
        ))}
      </dl>
      <p className="text-xs text-ink-faint">
        No preview available for this format. Open the file in your laser software to view it.
      </p>
    </div>
  );
}
