// The collapsible "Print Estimation" section for STL and OBJ models: measures
// the file's volume in the page and estimates filament and print time.

import { useMemo, useState } from 'react';
import { ChevronDown, ChevronUp } from 'lucide-react';
import type { Model } from '@/lib/native/types';
import {
  DEFAULT_PRINT_SETTINGS,
  estimatePrint,
  formatPrintTime,
  PRINT_TIME_ASSUMPTIONS,
  type PrintSettings,
} from '@/lib/geometry/estimate';
import { objVolume } from '@/lib/geometry/volume';
import { useLatestLoad } from '@/hooks/useLatestLoad';
import { readFileText } from '@/lib/native/readFile';
import { loadStlMesh } from '@/lib/three/stlMesh';

export const GEOMETRY_FAILED = 'Could not parse model geometry';

export interface PrintEstimateProps {
  model: Pick<Model, 'extension' | 'file_path'>;
}

/**
 * Reads and measures the file: STL as bytes (measured in the same read and
 * parse as the 3D preview's, off the page thread), OBJ as text.
 */
export async function measureFile(filePath: string, extension: string): Promise<number> {
  if (extension === 'stl') return (await loadStlMesh(filePath)).volume;
  return objVolume(await readFileText(filePath));
}

const SLIDERS: Array<{
  label: string;
  key: keyof PrintSettings;
  min: number;
  max: number;
  step: number;
  unit: string;
}> = [
  { label: 'Speed', key: 'printSpeed', min: 20, max: 120, step: 20, unit: 'mm/s' },
  { label: 'Infill', key: 'infill', min: 5, max: 100, step: 5, unit: '%' },
];

export function PrintEstimate({ model }: PrintEstimateProps) {
  const ext = model.extension.toLowerCase();
  const measurable = ext === 'stl' || ext === 'obj';
  // Settings and the open state belong to the panel, not to the model.
  const [settings, setSettings] = useState<PrintSettings>(DEFAULT_PRINT_SETTINGS);
  const [open, setOpen] = useState(true);
  const [volume, setVolume] = useState<number | null>(null);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const load = useMemo(() => {
    if (!measurable) return null;
    return () => {
      setLoading(true);
      setError(null);
      setVolume(null);
      return measureFile(model.file_path, ext);
    };
  }, [model.file_path, ext, measurable]);
  useLatestLoad(load, {
    onAnswer: (v) => {
      setVolume(v);
      setLoading(false);
    },
    onFailure: () => {
      setError(GEOMETRY_FAILED);
      setLoading(false);
    },
  });

  const estimate = useMemo(() => (volume === null ? null : estimatePrint(volume, settings)), [volume, settings]);

  if (!measurable) return null;
  return (
    <section className="mt-3 rounded-xl border border-line" data-testid="print-estimate">
      <button
        type="button"
        className="flex w-full items-center justify-between px-3 py-2 text-sm font-medium text-ink"
        onClick={() => setOpen((o) => !o)}
        aria-expanded={open}
      >
        <span>🖨️ Print Estimation</span>
        {open ? <ChevronUp size={16} /> : <ChevronDown size={16} />}
      </button>
      {open && (
        <div className="space-y-2 px-3 pb-3">
          {loading && (
            <div className="flex items-center gap-2 text-xs text-ink-faint">
              <span className="h-3 w-3 animate-spin rounded-full border-2 border-terracotta-400 border-t-transparent" />
              Parsing geometry…
            </div>
          )}
          {error && <p className="text-xs text-danger">{error}</p>}
          {estimate && (
            <>
              <div className="grid grid-cols-2 gap-2 text-center">
                <div className="rounded-lg bg-fact-filament p-2">
                  <div className="text-sm font-semibold text-fact-filament-ink">{estimate.filamentLengthM}m</div>
                  <div className="text-[10px] text-ink-faint">Filament</div>
                </div>
                <div className="rounded-lg bg-fact-weight p-2">
                  <div className="text-sm font-semibold text-fact-weight-ink">{estimate.weightG}g</div>
                  <div className="text-[10px] text-ink-faint">Weight</div>
                </div>
                <div className="col-span-2 rounded-lg bg-fact-time p-2">
                  <div className="text-sm font-semibold text-fact-time-ink">
                    {formatPrintTime(estimate.printTimeMin)}
                  </div>
                  <div className="text-[10px] text-ink-faint">Est. print time</div>
                </div>
                <p className="col-span-2 -mt-1 text-[10px] text-ink-faint">{PRINT_TIME_ASSUMPTIONS}</p>
              </div>
              {SLIDERS.map((s) => (
                <label key={s.key} className="flex items-center gap-2 text-xs text-ink-muted">
                  <span className="w-14 shrink-0">{s.label}</span>
                  <input
                    type="range"
                    className="flex-1"
                    min={s.min}
                    max={s.max}
                    step={s.step}
                    value={settings[s.key]}
                    aria-label={s.label}
                    onChange={(e) => {
                      const value = Number(e.target.value);
                      setSettings((old) => ({ ...old, [s.key]: value }));
                    }}
                  />
                  <span className="w-14 text-right">
                    {settings[s.key]}
                    {s.unit}
                  </span>
                </label>
              ))}
              <p className="text-[10px] text-ink-faint">Vol: {estimate.volumeCm3} cm³ · PLA 1.75mm</p>
            </>
          )}
        </div>
      )}
    </section>
  );
}
