// Applies a camera fit to the world-space bounding box of a scene group.

import { Box3, type Object3D, type PerspectiveCamera } from 'three';
import { cameraFit } from '@/lib/geometry/cameraFit';

/**
 * Frames `group` with `camera`; answers the target looked at, or null when the
 * group's box is empty (the camera is then left where it is).
 */
export function fitCameraTo(
  camera: PerspectiveCamera,
  group: Object3D,
  factor: number,
  direction: readonly [number, number, number],
): [number, number, number] | null {
  const box = new Box3().setFromObject(group, true);
  if (box.isEmpty()) return null;
  const f = cameraFit(box.min.toArray(), box.max.toArray(), camera.fov, factor, direction);
  camera.position.set(...f.position);
  camera.near = f.near;
  camera.far = f.far;
  camera.lookAt(...f.target);
  camera.updateProjectionMatrix();
  return f.target;
}
