import { describe, expect, it } from 'vitest';
import {
  DXF_NO_ENTITIES,
  dxfBounds,
  dxfSteps,
  dxfTransform,
  paintDxf,
  type DxfContext,
  type DxfEntity,
  type DxfStep,
} from './dxf';

const steps = (entities: DxfEntity[]): DxfStep[] => {
  const r = dxfSteps(entities);
  if (!Array.isArray(r)) throw new Error(r.error);
  return r;
};

describe('dxfBounds', () => {
  const cases: Array<{ name: string; entities: DxfEntity[]; want: ReturnType<typeof dxfBounds> }> = [
    {
      name: 'a line',
      entities: [
        {
          type: 'LINE',
          vertices: [
            { x: 1, y: 2 },
            { x: -3, y: 5 },
          ],
        },
      ],
      want: { minX: -3, minY: 2, maxX: 1, maxY: 5 },
    },
    {
      name: 'polyline vertices',
      entities: [
        {
          type: 'LWPOLYLINE',
          vertices: [
            { x: 0, y: 0 },
            { x: 4, y: 1 },
            { x: 2, y: -1 },
          ],
        },
      ],
      want: { minX: 0, minY: -1, maxX: 4, maxY: 1 },
    },
    {
      name: 'an arc counts as its whole circle',
      entities: [{ type: 'ARC', center: { x: 10, y: 10 }, radius: 5, startAngle: 0, endAngle: Math.PI / 2 }],
      want: { minX: 5, minY: 5, maxX: 15, maxY: 15 },
    },
    {
      name: 'a circle without centre at the origin',
      entities: [{ type: 'CIRCLE', radius: 2 }],
      want: { minX: -2, minY: -2, maxX: 2, maxY: 2 },
    },
    {
      name: 'only texts and dimensions',
      entities: [{ type: 'TEXT' }, { type: 'DIMENSION' }, { type: 'INSERT' }],
      want: null,
    },
    { name: 'nothing', entities: [], want: null },
  ];
  it.each(cases)('$name', ({ entities, want }) => {
    expect(dxfBounds(entities)).toEqual(want);
  });
});

describe('dxfTransform and dxfSteps', () => {
  it('draws a vertical 100-unit line from canvas y 400 up to y 20 at x 20', () => {
    const line: DxfEntity = {
      type: 'LINE',
      vertices: [
        { x: 7, y: 0 },
        { x: 7, y: 100 },
      ],
    };
    const t = dxfTransform(dxfBounds([line])!);
    expect(t.scale).toBeCloseTo(3.8, 12);
    expect(steps([line])).toEqual([
      {
        kind: 'path',
        points: [
          [20, 400],
          [20, 20],
        ],
        closed: false,
      },
    ]);
  });

  it('places the drawing against the left and bottom margins with y pointing up', () => {
    const square: DxfEntity = {
      type: 'POLYLINE',
      shape: true,
      vertices: [
        { x: 0, y: 0 },
        { x: 10, y: 0 },
        { x: 10, y: 10 },
        { x: 0, y: 10 },
      ],
    };
    const [s] = steps([square]);
    expect(s).toEqual({
      kind: 'path',
      closed: true,
      points: [
        [20, 400],
        [400, 400],
        [400, 20],
        [20, 20],
      ],
    });
  });

  it('turns a quarter arc from 0 to 90 degrees into an anticlockwise canvas arc upward', () => {
    const [s] = steps([{ type: 'ARC', center: { x: 0, y: 0 }, radius: 10, startAngle: 0, endAngle: Math.PI / 2 }]);
    // The square around the circle spans 20 units: scale 380 / 20 = 19.
    expect(s).toMatchObject({ kind: 'arc', cx: 210, cy: 210, r: 190, start: -0, end: -Math.PI / 2 });
    // Replayed on a recording context: anticlockwise from angle 0 to -π/2 runs through the upper right.
    const calls: unknown[][] = [];
    const ctx = new Proxy({} as DxfContext, {
      get:
        (_t, k) =>
        (...a: unknown[]) =>
          calls.push([k, ...a]),
      set: () => true,
    });
    paintDxf(ctx, [s!]);
    const arc = calls.find((c) => c[0] === 'arc')!;
    expect(arc[6]).toBe(true);
  });

  it('reports the error when nothing is drawable', () => {
    expect(dxfSteps([{ type: 'TEXT' }])).toEqual({ error: DXF_NO_ENTITIES });
  });

  it('keeps file order and skips other entity types', () => {
    const kinds = steps([
      { type: 'CIRCLE', center: { x: 0, y: 0 }, radius: 1 },
      { type: 'SPLINE' },
      {
        type: 'LINE',
        vertices: [
          { x: 0, y: 0 },
          { x: 1, y: 1 },
        ],
      },
    ]).map((s) => s.kind);
    expect(kinds).toEqual(['circle', 'path']);
  });
});
