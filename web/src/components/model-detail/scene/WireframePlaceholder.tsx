// The 3D preview's loading placeholder drawn as plain SVG: the wireframe cube
// in the placeholder colour, so that it shows from the first frame, before the
// 3D engine's code has arrived.

import { FIELD_OF_VIEW, PREVIEW, START_CAMERA } from '@/lib/three/previewConstants';

// The unit cube as the starting camera sees it: the near and the far face are
// squares round the centre, their half sides as fractions of half the view's
// height, and the edges between them join their corners.
const halfView = Math.tan((FIELD_OF_VIEW / 2) * (Math.PI / 180));
const near = 0.5 / (START_CAMERA[2] - 0.5) / halfView;
const far = 0.5 / (START_CAMERA[2] + 0.5) / halfView;
const square = (h: number) => `M${-h} ${-h} H${h} V${h} H${-h} Z`;
const edges = [-1, 1]
  .flatMap((sx) => [-1, 1].map((sy) => `M${sx * near} ${sy * near} L${sx * far} ${sy * far}`))
  .join(' ');

export function WireframePlaceholder() {
  return (
    <div className="h-full w-full" data-testid="preview-3d-placeholder">
      <svg
        viewBox="-1 -1 2 2"
        className="h-full w-full"
        preserveAspectRatio="xMidYMid meet"
        fill="none"
        stroke={PREVIEW.placeholderColor}
        strokeWidth="1"
        vectorEffect="non-scaling-stroke"
        aria-hidden="true"
      >
        <path d={`${square(far)} ${edges} ${square(near)}`} vectorEffect="non-scaling-stroke" />
      </svg>
    </div>
  );
}
