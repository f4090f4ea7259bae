// Builds Model records for the library page's tests.

import type { Model } from '@/lib/native/types';

let counter = 0;

export function makeModel(fields: Partial<Model> = {}): Model {
  counter += 1;
  const id = fields.id ?? `m${counter}`;
  const extension = fields.extension ?? 'stl';
  return {
    id,
    name: `Model ${id}`,
    description: null,
    category: 'THREE_D',
    extension,
    original_filename: `${id}.${extension}`,
    file_path: `/vault/models/${id}/${id}.${extension}`,
    thumbnail_path: null,
    metadata: null,
    maker_category: 'other',
    created_at: '2026-01-01T00:00:00+00:00',
    updated_at: '2026-01-01T00:00:00+00:00',
    project_id: null,
    ...fields,
  };
}
