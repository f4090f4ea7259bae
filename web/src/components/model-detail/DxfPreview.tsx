// Preview of a DXF drawing on a 560 by 420 canvas. The DXF parser is loaded
// the first time a DXF file is previewed.

import { useEffect, useRef, useState } from 'react';
import { DXF_CANVAS_HEIGHT, DXF_CANVAS_WIDTH, dxfSteps, paintDxf, type DxfEntity } from '@/lib/geometry/dxf';
import { readFileText } from '@/lib/native/readFile';

export const DXF_PARSE_FAILED = 'Could not parse DXF file';

export interface DxfPreviewProps {
  /** Absolute path of the stored drawing. */
  filePath: string;
}

type DxfState = { kind: 'loading' } | { kind: 'done' } | { kind: 'error'; message: string };

interface ParsedDxf {
  entities?: DxfEntity[];
}

let parserModule: Promise<typeof import('dxf-parser')> | null = null;

/** Parses the text, loading the parser module on first use. */
async function parseDxf(text: string): Promise<ParsedDxf | null> {
  parserModule ??= import('dxf-parser');
  const { default: DxfParser } = await parserModule;
  return new DxfParser().parseSync(text) as ParsedDxf | null;
}

/** The text an error state shows. */
export function dxfErrorText(message: string): string {
  return message === '' ? 'DXF preview unavailable' : message;
}

export function DxfPreview({ filePath }: DxfPreviewProps) {
  const [state, setState] = useState<DxfState>({ kind: 'loading' });
  const canvasRef = useRef<HTMLCanvasElement>(null);

  useEffect(() => {
    setState({ kind: 'loading' });
    let live = true;
    (async () => {
      try {
        const text = await readFileText(filePath);
        if (!live) return;
        const parsed = await parseDxf(text);
        if (!live) return;
        const ctx = canvasRef.current?.getContext('2d') ?? null;
        if (!parsed || !ctx) {
          setState({ kind: 'error', message: DXF_PARSE_FAILED });
          return;
        }
        const steps = dxfSteps(parsed.entities ?? []);
        if (!Array.isArray(steps)) {
          setState({ kind: 'error', message: steps.error });
          return;
        }
        paintDxf(ctx, steps);
        setState({ kind: 'done' });
      } catch (error) {
        if (live) setState({ kind: 'error', message: `Failed to render DXF: ${String(error)}` });
      }
    })();
    return () => {
      live = false;
    };
  }, [filePath]);

  return (
    <div className="flex h-full flex-col" data-testid="dxf-preview">
      <div className="flex items-center justify-between border-b border-line px-2 py-1 text-xs">
        <span className="font-medium text-ink-muted">DXF Preview</span>
        {state.kind === 'loading' && <span className="text-ink-faint">Rendering…</span>}
      </div>
      <div className="relative flex min-h-0 flex-1 items-center justify-center overflow-hidden p-1">
        {/* The drawing is a white sheet in both themes. */}
        <canvas
          ref={canvasRef}
          width={DXF_CANVAS_WIDTH}
          height={DXF_CANVAS_HEIGHT}
          className="max-h-full max-w-full border border-line object-contain"
          style={{ display: state.kind === 'done' ? 'block' : 'none' }}
          data-testid="dxf-canvas"
        />
        {state.kind === 'loading' && (
          <div className="flex flex-col items-center gap-2 text-xs text-ink-faint">
            <span className="h-6 w-6 animate-spin rounded-full border-2 border-sage-400 border-t-transparent" />
            Parsing DXF…
          </div>
        )}
        {state.kind === 'error' && (
          <div className="flex flex-col items-center gap-1 px-4 text-center" role="alert">
            <span className="text-3xl">✏️</span>
            <p className="text-xs break-all text-ink-faint">{dxfErrorText(state.message)}</p>
          </div>
        )}
      </div>
    </div>
  );
}
