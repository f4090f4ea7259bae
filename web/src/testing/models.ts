// Model records for the page's tests: `model` is one fixed record (the
// detail panel's "Bracket"), `makeModel` numbers each new one.

import type { Model } from '@/lib/native/types';

export function model(fields: Partial<Model> = {}): Model {
  return {
    id: 'm1',
    name: 'Bracket',
    description: null,
    category: 'THREE_D',
    extension: 'stl',
    original_filename: 'bracket.stl',
    file_path: '/vault/models/m1/bracket.stl',
    thumbnail_path: null,
    metadata: '{"file_size":2048}',
    maker_category: 'functional',
    created_at: '2026-01-05T12:00:00+00:00',
    updated_at: '2026-01-05T12:00:00+00:00',
    project_id: null,
    ...fields,
  };
}

let counter = 0;

/** A record with the next id ("m1", "m2", …) and the name, file and path derived from it. */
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
