import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { render, screen } from '@testing-library/react';
import DxfParser from 'dxf-parser';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { dxfBounds, dxfSteps, dxfTransform, type DxfEntity, type DxfStep } from '@/lib/geometry/dxf';
import { DxfPreview } from './DxfPreview';
import { fakeFiles } from '@/testing/files';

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

  // A point of an arc step as the canvas draws it: anticlockwise on the canvas
  // from `start` to `end`, at the fraction `f` of the way.
  const alongArc = (s: Extract<DxfStep, { kind: 'arc' }>, f: number): [number, number] => {
    const sweep = (((s.start - s.end) % (2 * Math.PI)) + 2 * Math.PI) % (2 * Math.PI);
    const a = s.start - f * sweep;
    return [s.cx + s.r * Math.cos(a), s.cy + s.r * Math.sin(a)];
  };
  const parse = (file: string) => (new DxfParser().parseSync(drawing(file)) as { entities: DxfEntity[] }).entities;
  const arcsOf = (result: ReturnType<typeof dxfSteps>) =>
    (Array.isArray(result) ? result : []).filter((s): s is Extract<DxfStep, { kind: 'arc' }> => s.kind === 'arc');
  const near = (p: [number, number], q: [number, number]) => Math.hypot(p[0] - q[0], p[1] - q[1]) < 1e-6;

  it('draws the 0 to 90 degree arc of the sliding base as the quarter from the +x axis up', () => {
    const entities = parse('dxf/trimesh/sliding-base.dxf');
    const i = entities.findIndex((e) => e.type === 'ARC' && e.startAngle === 0 && e.endAngle === Math.PI / 2);
    const arc = entities[i]!;
    const step = arcsOf(dxfSteps(entities))[entities.slice(0, i).filter((e) => e.type === 'ARC').length]!;
    expect((step.start - step.end + 2 * Math.PI) % (2 * Math.PI)).toBeCloseTo(Math.PI / 2, 12);
    const t = dxfTransform(dxfBounds(entities)!);
    const { x, y } = { x: arc.center!.x!, y: arc.center!.y! };
    const r = arc.radius!;
    expect(near(alongArc(step, 0), t.toCanvas(x + r, y))).toBe(true);
    expect(near(alongArc(step, 1), t.toCanvas(x, y + r))).toBe(true);
    // Half way lies up and to the right of the centre: canvas y grows downward.
    const [mx, my] = alongArc(step, 0.5);
    expect(mx).toBeGreaterThan(step.cx);
    expect(my).toBeLessThan(step.cy);
  });

  it('draws the half circle of single_arc.dxf above its centre', () => {
    const entities = parse('dxf/trimesh/single_arc.dxf');
    const t = dxfTransform(dxfBounds(entities)!);
    const [step] = arcsOf(dxfSteps(entities));
    // Centre (1, 4), radius 1, from 0 to 180 degrees: from (2, 4) over (1, 5) to (0, 4).
    expect(near(alongArc(step!, 0), t.toCanvas(2, 4))).toBe(true);
    expect(near(alongArc(step!, 0.5), t.toCanvas(1, 5))).toBe(true);
    expect(near(alongArc(step!, 1), t.toCanvas(0, 4))).toBe(true);
  });

  it.each(['dxf/trimesh/single_arc.dxf', 'dxf/trimesh/wrench.dxf', 'dxf/trimesh/sliding-base.dxf'])(
    'draws every arc of %s counter-clockwise from its start to its end angle',
    (file) => {
      const entities = parse(file);
      const t = dxfTransform(dxfBounds(entities)!);
      const arcs = entities.filter((e) => e.type === 'ARC');
      const steps = arcsOf(dxfSteps(entities));
      expect(steps).toHaveLength(arcs.length);
      arcs.forEach((arc, k) => {
        const { x, y } = { x: arc.center!.x!, y: arc.center!.y! };
        const r = arc.radius!;
        const a0 = arc.startAngle!;
        const sweep = (((arc.endAngle! - a0) % (2 * Math.PI)) + 2 * Math.PI) % (2 * Math.PI);
        for (const f of [0, 0.25, 0.5, 0.75, 1]) {
          const a = a0 + f * sweep;
          expect(near(alongArc(steps[k]!, f), t.toCanvas(x + r * Math.cos(a), y + r * Math.sin(a)))).toBe(true);
        }
      });
    },
  );

  it('bounds the generated R12 drawing by its 100 by 60 frame', () => {
    const parsed = new DxfParser().parseSync(drawing('dxf/generated/ezdxf_R12_mm_entities.dxf')) as {
      entities: DxfEntity[];
    };
    expect(dxfBounds(parsed.entities)).toEqual({ minX: 0, minY: 0, maxX: 100, maxY: 60 });
  });
});
