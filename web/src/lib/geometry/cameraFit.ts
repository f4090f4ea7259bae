// Where a perspective camera goes to frame a bounding box: along a fixed
// direction from the box's centre, at a distance that fits the largest side
// into the vertical field of view times a margin factor.

export type Vec3 = readonly [number, number, number];

export interface CameraFit {
  position: [number, number, number];
  target: [number, number, number];
  near: number;
  far: number;
  distance: number;
}

/**
 * Fit for the box [min, max]: s is its largest side (1 when that is 0), the
 * distance d = s / 2 / tan(fov / 2) × factor; the camera stands at the centre
 * plus d along `direction` normalised, with near max(d / 100, 0.01) and far
 * 100 d, looking at the centre.
 */
export function cameraFit(min: Vec3, max: Vec3, fovDegrees: number, factor: number, direction: Vec3): CameraFit {
  const size = [max[0] - min[0], max[1] - min[1], max[2] - min[2]];
  const s = Math.max(size[0]!, size[1]!, size[2]!) || 1;
  const c: [number, number, number] = [(min[0] + max[0]) / 2, (min[1] + max[1]) / 2, (min[2] + max[2]) / 2];
  const d = (s / 2 / Math.tan((fovDegrees * Math.PI) / 360)) * factor;
  const len = Math.hypot(direction[0], direction[1], direction[2]);
  const u = [direction[0] / len, direction[1] / len, direction[2] / len];
  return {
    position: [c[0] + u[0]! * d, c[1] + u[1]! * d, c[2] + u[2]! * d],
    target: c,
    near: Math.max(d / 100, 0.01),
    far: d * 100,
    distance: d,
  };
}
