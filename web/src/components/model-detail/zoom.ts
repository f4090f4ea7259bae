// Zoom steps of the 2D previews.

export interface ZoomRule {
  step: number;
  min: number;
  max: number;
}

export const SVG_ZOOM: ZoomRule = { step: 0.2, min: 0.1, max: 5 };
export const PICTURE_ZOOM: ZoomRule = { step: 0.25, min: 0.1, max: 5 };

/** The zoom after `direction` steps (−1 or +1), kept within the rule's range. */
export function stepZoom(zoom: number, direction: 1 | -1, rule: ZoomRule): number {
  return Math.min(rule.max, Math.max(rule.min, zoom + direction * rule.step));
}

/** The zoom as shown: times 100, rounded, with "%". */
export function zoomLabel(zoom: number): string {
  return `${Math.round(zoom * 100)}%`;
}
