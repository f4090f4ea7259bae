// Helpers of the tests that read vault files: a fake file reader and a late
// answer (model records and the fake bridge are beside this file).

import { vi } from 'vitest';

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
