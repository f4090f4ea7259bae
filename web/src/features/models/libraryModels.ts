// Pure operations on the library page's copy of the models: which answered
// models the current type lists, the display order, the thumbnail
// candidates, and the changes made by deletes, saves and new thumbnails.

import type { Model } from '@/lib/native/types';
import { needsThumbnail } from '@/components/thumbnails/needsThumbnail';

export type ModelType = '3d' | 'laser';

// The answered models that the type lists, in the order answered. A model
// of category "OTHER" is listed under neither type.
export function modelsOfType(models: readonly Model[], type: ModelType): Model[] {
  return models.filter((m) =>
    type === '3d' ? m.category === 'THREE_D' : m.category === 'LASER_VECTOR' || m.category === 'LASER_RASTER',
  );
}

// A copy ordered by `created_at` text, newest first; equal texts keep their order.
export function sortNewestFirst(models: readonly Model[]): Model[] {
  return [...models].sort((a, b) => (a.created_at < b.created_at ? 1 : a.created_at > b.created_at ? -1 : 0));
}

// The models, in stored order, whose 3D thumbnail the page still has to render.
export function thumbnailCandidates(models: readonly Model[]): Model[] {
  return models.filter(needsThumbnail);
}

// The saved record as it should stand in the page: the save answers no
// project link, so the link of the page's own copy is kept and the model
// stays in its project's group.
export function keepProjectLink(saved: Model, previous: Model | null | undefined): Model {
  return { ...saved, project_id: previous?.project_id ?? saved.project_id ?? null };
}

// `models` with the model of `saved.id` replaced by `saved` (its project link kept).
export function withSaved(models: readonly Model[], saved: Model): Model[] {
  return models.map((m) => (m.id === saved.id ? keepProjectLink(saved, m) : m));
}
