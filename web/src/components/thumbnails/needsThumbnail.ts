// Which models the page renders a thumbnail for, and which one is next.

import type { Model } from '@/lib/native/types';

/** Extensions of the 3D models that get page-side thumbnails. */
export const THUMBNAIL_EXTENSIONS: readonly string[] = ['stl', 'obj', 'glb', 'gltf', '3mf'];

/** True when the model has no thumbnail (null or empty) and is a 3D model. */
export function needsThumbnail(model: Model): boolean {
  return !model.thumbnail_path && THUMBNAIL_EXTENSIONS.includes(model.extension.toLowerCase());
}

/** The first candidate, in list order, that needs a thumbnail and was not attempted yet. */
export function nextCandidate(models: readonly Model[], attempted: ReadonlySet<string>): Model | null {
  return models.find((m) => !attempted.has(m.id) && needsThumbnail(m)) ?? null;
}
