// Builds Project records for the pages' tests.

import type { Project } from '@/lib/native/types';

export function makeProject(fields: Partial<Project> = {}): Project {
  const id = fields.id ?? 'p1';
  return {
    id,
    name: `Project ${id}`,
    created_at: '2026-12-14T10:00:00+00:00',
    model_count: 0,
    folder_path: `/vault/projects/${id}`,
    notes: null,
    ...fields,
  };
}
