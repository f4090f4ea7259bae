// Helpers of the detail panel's tests: a model record and a fake file reader
// (the fake bridge is in src/testing).

import { vi } from 'vitest';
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

/** Files by path; a path that is absent fails like a missing file. */
export type FakeFiles = Record<string, string | Uint8Array | (() => Promise<string | Uint8Array>)>;

/** Replaces fetch with a reader of asset URLs served from `files`. */
export function fakeFiles(files: FakeFiles) {
  const fetchMock = vi.fn(async (input: RequestInfo | URL) => {
    const url = String(input);
    const path = decodeURIComponent(url.replace('asset://localhost/', ''));
    const entry = files[path];
    if (entry === undefined) throw new TypeError(`Load failed: ${url}`);
    const body = typeof entry === 'function' ? await entry() : entry;
    return new Response(body as BodyInit);
  });
  vi.stubGlobal('fetch', fetchMock);
  return fetchMock;
}

/** A promise with its resolver, for answers that arrive late. */
export function deferred<T>() {
  let resolve!: (v: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}
