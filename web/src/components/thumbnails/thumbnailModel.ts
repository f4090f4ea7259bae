// The model the thumbnail scene draws, made from what the shared loaders of
// the preview gave (see lib/three/loaders.ts): a copy that never
// changes the cached result, centred on the origin, in the thumbnail material
// where the format says so.

import { Group, type Object3D } from 'three';
import type { LoadedModel } from '@/lib/three/loaders';
import { assertDrawable, localBounds, modelObject } from '@/lib/three/modelObject';

export const NOTHING_TO_DRAW = 'The model has nothing to draw';

/**
 * The object to draw for `loaded` (of the lower-cased `extension`), centred:
 * the centre of its bounding box, measured on the geometry's own points, at
 * the origin. Fails with "The STL file holds no triangles", or with
 * NOTHING_TO_DRAW for a model without a single point. What it answers shares
 * geometries and materials with `loaded`: freeing them is the cache's.
 */
export function drawableModel(
  loaded: LoadedModel,
  extension: string,
  material: Parameters<typeof modelObject>[2],
): Object3D {
  const object = modelObject(assertDrawable(loaded), extension, material);
  const box = localBounds(object);
  if (box.isEmpty()) throw new Error(NOTHING_TO_DRAW);
  const centring = new Group();
  centring.position.copy(box.getCenter(box.min.clone()).negate());
  centring.add(object);
  return centring;
}
