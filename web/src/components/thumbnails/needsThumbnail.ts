// Which models the page renders a thumbnail for, and which one is next.

import { isThreeDExtension } from '@/lib/models/fileKinds';
import type { Model } from '@/lib/native/types';

/** True when the model has no thumbnail (null or empty) and is a 3D model. */
export function needsThumbnail(model: Model): boolean {
  return !model.thumbnail_path && isThreeDExtension(model.extension);
}

/** The first candidate, in list order, that needs a thumbnail and was not attempted yet. */
export function nextCandidate(models: readonly Model[], attempted: ReadonlySet<string>): Model | null {
  return models.find((m) => !attempted.has(m.id) && needsThumbnail(m)) ?? null;
}
