import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { render, screen } from '@testing-library/react';
import DxfParser from 'dxf-parser';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { dxfBounds, dxfSteps, type DxfEntity } from '@/lib/geometry/dxf';
import { DxfPreview } from './DxfPreview';
import { fakeFiles } from './testing';

const TESTDATA = process.env.KELVANE_TESTDATA ?? resolve(__dirname, '../../../../../shared/testdata');
const drawing = (rel: string) => readFileSync(join(TESTDATA, 'drawings', rel), 'latin1');

function recordingContext() {
  const calls: string[] = [];
  const ctx = new Proxy({} as Record<string, unknown>, {
    get: (_t, k) => (typeof k === 'string' ? (...a: unknown[]) => calls.push(`${k}(${a.length})`) : undefined),
    set: () => true,
  });
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(ctx as never);
  return calls;
}

afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe('DxfPreview', () => {
  it('shows the loading state, then the canvas with the strokes of the drawing', async () => {
    const calls = recordingContext();
    fakeFiles({ '/v/a.dxf': drawing('dxf/trimesh/types.dxf') });
    render(<DxfPreview filePath="/v/a.dxf" />);
    expect(screen.getByText('Rendering…')).toBeInTheDocument();
    expect(screen.getByText('Parsing DXF…')).toBeInTheDocument();
    expect(await screen.findByTestId('dxf-canvas')).toBeVisible();
    await vi.waitFor(() => expect(screen.queryByText('Rendering…')).not.toBeInTheDocument());
    expect(calls.filter((c) => c.startsWith('stroke')).length).toBe(6); // 4 lines, a circle, an arc
  });

  const errors: Array<[string, Record<string, string>, string]> = [
    ['a drawing of texts only', { '/v/a.dxf': drawing('dxf/trimesh/text.dxf') }, 'No drawable entities found in DXF'],
    ['block references only', { '/v/a.dxf': drawing('dxf/trimesh/insert.dxf') }, 'No drawable entities found in DXF'],
    ['a file that cannot be read', {}, 'Failed to render DXF: TypeError: Load failed: asset://localhost/%2Fv%2Fa.dxf'],
  ];
  it.each(errors)('shows the error for %s', async (_name, files, text) => {
    recordingContext();
    fakeFiles(files);
    render(<DxfPreview filePath="/v/a.dxf" />);
    expect(await screen.findByText(text)).toBeInTheDocument();
    expect(screen.getByText('✏️')).toBeInTheDocument();
  });

  it('answers "Could not parse DXF file" without a canvas context', async () => {
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);
    fakeFiles({ '/v/a.dxf': drawing('dxf/trimesh/types.dxf') });
    render(<DxfPreview filePath="/v/a.dxf" />);
    expect(await screen.findByText('Could not parse DXF file')).toBeInTheDocument();
  });
});

describe('the drawing corpus through the parser', () => {
  const expected = JSON.parse(readFileSync(join(TESTDATA, 'drawings/EXPECTED.json'), 'utf8')).files as Record<
    string,
    { binary_dxf?: boolean | null; modelspace_entities?: Record<string, number> | null }
  >;
  const drawable = new Set(['LINE', 'POLYLINE', 'LWPOLYLINE', 'CIRCLE', 'ARC']);
  // The parser cannot read this early-version file; the preview then shows
  // "Failed to render DXF: " with the parser's message.
  const unreadable = 'dxf/ezdxf/AC1003_LINE_Example.dxf';
  const ascii = Object.entries(expected).filter(
    ([f, e]) => f.startsWith('dxf/') && e.binary_dxf === false && e.modelspace_entities && f !== unreadable,
  );

  it('reports the parser failure for the file it cannot read', () => {
    expect(() => new DxfParser().parseSync(drawing(unreadable))).toThrow();
  });

  it.each(ascii)('%s is drawn when it holds drawable entities', (file, e) => {
    const parsed = new DxfParser().parseSync(drawing(file)) as { entities?: DxfEntity[] } | null;
    const hasDrawable = Object.keys(e.modelspace_entities!).some((t) => drawable.has(t));
    const result = dxfSteps(parsed?.entities ?? []);
    expect(Array.isArray(result)).toBe(hasDrawable);
  });

  it('bounds the generated R12 drawing by its 100 by 60 frame', () => {
    const parsed = new DxfParser().parseSync(drawing('dxf/generated/ezdxf_R12_mm_entities.dxf')) as { entities: DxfEntity[] };
    expect(dxfBounds(parsed.entities)).toEqual({ minX: 0, minY: 0, maxX: 100, maxY: 60 });
  });
});
