// Bounds of a parsed DXF drawing and its placement on the preview canvas, as
// a list of drawing steps in canvas coordinates. Pure: the preview component
// only replays the steps on a 2D context.

/** Canvas of the DXF preview, in pixels. */
export const DXF_CANVAS_WIDTH = 560;
export const DXF_CANVAS_HEIGHT = 420;
export const DXF_MARGIN = 20;
/** A white sheet, so that the drawing reads the same in both themes. */
export const DXF_BACKGROUND = '#ffffff';
export const DXF_STROKE = '#8BAA7C';
export const DXF_LINE_WIDTH = 1;

export const DXF_NO_ENTITIES = 'No drawable entities found in DXF';

/** A point as the parser gives it. */
export interface DxfPoint {
  x?: number;
  y?: number;
}

/** The entity fields the preview relies on. */
export interface DxfEntity {
  type?: string;
  vertices?: DxfPoint[];
  center?: DxfPoint;
  radius?: number;
  /** Angles of an ARC in radians, counter-clockwise from the x axis (the parser converts the file's degrees). */
  startAngle?: number;
  endAngle?: number;
  /** Closed flag of a polyline. */
  shape?: boolean;
}

export interface DxfBounds {
  minX: number;
  minY: number;
  maxX: number;
  maxY: number;
}

/** One stroke on the canvas. Angles are canvas angles in radians. */
export type DxfStep =
  | { kind: 'path'; points: Array<[number, number]>; closed: boolean }
  | { kind: 'circle'; cx: number; cy: number; r: number }
  | { kind: 'arc'; cx: number; cy: number; r: number; start: number; end: number };

const num = (v: number | undefined): number => v ?? 0;

function isPolyline(type: string | undefined): boolean {
  return type === 'POLYLINE' || type === 'LWPOLYLINE';
}

/**
 * Bounds of the drawable entities: both ends of a LINE, every vertex of a
 * POLYLINE or LWPOLYLINE, and for CIRCLE and ARC the square around the whole
 * circle (a missing centre counts as (0, 0), a missing radius as 0). Null when
 * no entity gives a point.
 */
export function dxfBounds(entities: readonly DxfEntity[]): DxfBounds | null {
  let b: DxfBounds | null = null;
  const add = (x: number, y: number) => {
    if (b === null) b = { minX: x, minY: y, maxX: x, maxY: y };
    else {
      b.minX = Math.min(b.minX, x);
      b.minY = Math.min(b.minY, y);
      b.maxX = Math.max(b.maxX, x);
      b.maxY = Math.max(b.maxY, y);
    }
  };
  for (const e of entities) {
    if (e.type === 'LINE') {
      for (const p of (e.vertices ?? []).slice(0, 2)) add(num(p.x), num(p.y));
    } else if (isPolyline(e.type)) {
      for (const p of e.vertices ?? []) add(num(p.x), num(p.y));
    } else if (e.type === 'CIRCLE' || e.type === 'ARC') {
      const cx = num(e.center?.x);
      const cy = num(e.center?.y);
      const r = num(e.radius);
      add(cx - r, cy - r);
      add(cx + r, cy + r);
    }
  }
  return b;
}

/** Maps drawing points onto the canvas: y points up, against the left and bottom margins. */
export interface DxfTransform {
  scale: number;
  toCanvas(x: number, y: number): [number, number];
}

/** The transform for the given bounds; a width or height of 0 counts as 1. */
export function dxfTransform(b: DxfBounds): DxfTransform {
  const w = b.maxX - b.minX || 1;
  const h = b.maxY - b.minY || 1;
  const scale = Math.min((DXF_CANVAS_WIDTH - 2 * DXF_MARGIN) / w, (DXF_CANVAS_HEIGHT - 2 * DXF_MARGIN) / h);
  return {
    scale,
    toCanvas: (x, y) => [(x - b.minX) * scale + DXF_MARGIN, DXF_CANVAS_HEIGHT - ((y - b.minY) * scale + DXF_MARGIN)],
  };
}

/**
 * The strokes of the drawing in file order, or the error text when nothing is
 * drawable. Entity types other than LINE, POLYLINE, LWPOLYLINE, CIRCLE and ARC
 * are not drawn. An arc runs counter-clockwise in drawing space from its start
 * to its end angle (radians, as the parser gives them); since the canvas y
 * axis points down, that is the negated angles drawn anticlockwise on the
 * canvas.
 */
export function dxfSteps(entities: readonly DxfEntity[]): DxfStep[] | { error: string } {
  const bounds = dxfBounds(entities);
  if (bounds === null) return { error: DXF_NO_ENTITIES };
  const t = dxfTransform(bounds);
  const steps: DxfStep[] = [];
  for (const e of entities) {
    if (e.type === 'LINE') {
      const [a, b] = e.vertices ?? [];
      if (a === undefined || b === undefined) continue;
      steps.push({
        kind: 'path',
        points: [t.toCanvas(num(a.x), num(a.y)), t.toCanvas(num(b.x), num(b.y))],
        closed: false,
      });
    } else if (isPolyline(e.type)) {
      const pts = (e.vertices ?? []).map((p) => t.toCanvas(num(p.x), num(p.y)));
      if (pts.length === 0) continue;
      steps.push({ kind: 'path', points: pts, closed: e.shape === true });
    } else if (e.type === 'CIRCLE' || e.type === 'ARC') {
      const [cx, cy] = t.toCanvas(num(e.center?.x), num(e.center?.y));
      const r = num(e.radius) * t.scale;
      if (e.type === 'CIRCLE') steps.push({ kind: 'circle', cx, cy, r });
      else steps.push({ kind: 'arc', cx, cy, r, start: -num(e.startAngle), end: -num(e.endAngle) });
    }
  }
  return steps;
}

/** The part of a 2D context that replaying the steps needs. */
export type DxfContext = Pick<
  CanvasRenderingContext2D,
  | 'fillStyle'
  | 'strokeStyle'
  | 'lineWidth'
  | 'fillRect'
  | 'beginPath'
  | 'moveTo'
  | 'lineTo'
  | 'closePath'
  | 'arc'
  | 'stroke'
>;

/** Fills the canvas background and strokes every step. */
export function paintDxf(ctx: DxfContext, steps: readonly DxfStep[]): void {
  ctx.fillStyle = DXF_BACKGROUND;
  ctx.fillRect(0, 0, DXF_CANVAS_WIDTH, DXF_CANVAS_HEIGHT);
  ctx.strokeStyle = DXF_STROKE;
  ctx.lineWidth = DXF_LINE_WIDTH;
  for (const s of steps) {
    ctx.beginPath();
    if (s.kind === 'path') {
      const [first, ...rest] = s.points;
      ctx.moveTo(first![0], first![1]);
      for (const [x, y] of rest) ctx.lineTo(x, y);
      if (s.closed) ctx.closePath();
    } else if (s.kind === 'circle') {
      ctx.arc(s.cx, s.cy, s.r, 0, Math.PI * 2);
    } else {
      ctx.arc(s.cx, s.cy, s.r, s.start, s.end, true);
    }
    ctx.stroke();
  }
}
