// Changes to a page's own copy of the models.

import type { Model } from '@/lib/native/types';

// `models` without the model `id`.
export function withoutModel(models: readonly Model[], id: string): Model[] {
  return models.filter((m) => m.id !== id);
}

// `models` with `thumbnail_path` of the model `id` set to `path`.
export function withThumbnail(models: readonly Model[], id: string, path: string): Model[] {
  return models.map((m) => (m.id === id ? { ...m, thumbnail_path: path } : m));
}
