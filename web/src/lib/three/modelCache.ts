// The loaded 3D files shared by the detail panel's preview and the thumbnail
// renderer, keyed by loader and address. An entry lives only while a scene
// holds it: the preview while its file is shown, the thumbnail renderer while
// it captures. When the last holder lets go, the entry is dropped and what the
// loader made (geometries, materials, textures) is disposed, so every renderer
// that drew it frees its GPU copy and memory follows the files on screen, not
// the size of the library.
//
// A scene that suspends reads its entry while rendering and holds it only once
// it is shown; an entry that nobody comes to hold (a scene removed before its
// file arrived, a load that failed) is dropped a short while after it settles.
//
// Single-threaded: all of it runs on the page's script thread.

import { useLayoutEffect } from 'react';
import { disposeLoaded } from './disposeLoaded';

/** A three.js loader class as the scene layer takes it. */
export interface LoaderClass<T> {
  new (): {
    load(
      url: string,
      onLoad: (value: T) => void,
      onProgress?: (event: ProgressEvent) => void,
      onError?: (error: unknown) => void,
    ): void;
  };
}

interface Entry {
  key: string;
  promise: Promise<unknown>;
  settled: boolean;
  value?: unknown;
  error?: unknown;
  holds: number;
  sweep?: ReturnType<typeof setTimeout>;
}

/** How long an entry that nobody holds may wait for its scene to be shown. */
const UNHELD_GRACE_MS = 2_000;

const entries = new Map<string, Entry>();
const loaderIds = new WeakMap<object, number>();
let nextLoaderId = 0;

function keyOf(loader: object, url: string): string {
  let id = loaderIds.get(loader);
  if (id === undefined) {
    id = nextLoaderId++;
    loaderIds.set(loader, id);
  }
  return `${id}\n${url}`;
}

function entryFor<T>(Loader: LoaderClass<T>, url: string, configure?: (loader: unknown) => void): Entry {
  const key = keyOf(Loader, url);
  const found = entries.get(key);
  if (found) return found;
  const entry: Entry = { key, promise: Promise.resolve(), settled: false, holds: 0 };
  entry.promise = new Promise<T>((resolve, reject) => {
    const loader = new Loader();
    configure?.(loader);
    loader.load(url, resolve, undefined, reject);
  }).then(
    (value) => {
      entry.settled = true;
      entry.value = value;
      if (entries.get(key) !== entry) disposeLoaded(value);
      else scheduleSweep(entry);
    },
    (error: unknown) => {
      entry.settled = true;
      entry.error = error ?? new Error(`Could not load ${url}`);
      scheduleSweep(entry);
    },
  );
  entries.set(key, entry);
  return entry;
}

function scheduleSweep(entry: Entry): void {
  if (entry.holds > 0 || entry.sweep !== undefined) return;
  entry.sweep = setTimeout(() => {
    entry.sweep = undefined;
    if (entry.holds === 0) drop(entry);
  }, UNHELD_GRACE_MS);
}

function drop(entry: Entry): void {
  if (entry.sweep !== undefined) clearTimeout(entry.sweep);
  entry.sweep = undefined;
  if (entries.get(entry.key) === entry) entries.delete(entry.key);
  // A load still under way is disposed when it arrives (see entryFor).
  if (entry.settled) disposeLoaded(entry.value);
}

function hold(entry: Entry): () => void {
  if (!entries.has(entry.key)) entries.set(entry.key, entry);
  entry.holds += 1;
  if (entry.sweep !== undefined) clearTimeout(entry.sweep);
  entry.sweep = undefined;
  let released = false;
  return () => {
    if (released) return;
    released = true;
    entry.holds -= 1;
    if (entry.holds === 0) drop(entry);
  };
}

/** A held load: `loaded` settles with the loader's result or its failure; `release` lets go once. */
export interface HeldLoad<T> {
  loaded: Promise<T>;
  release: () => void;
}

/** Holds the file at `url` as `Loader` loads it, loading it unless it is held already. */
export function holdLoad<T>(Loader: LoaderClass<T>, url: string, configure?: (loader: unknown) => void): HeldLoad<T> {
  const entry = entryFor(Loader, url, configure);
  const release = hold(entry);
  const loaded = entry.promise.then(() => {
    if (entry.error !== undefined) throw entry.error;
    return entry.value as T;
  });
  return { loaded, release };
}

/**
 * The file at `url` as `Loader` loads it, for a scene inside a loading
 * boundary: suspends while it loads, throws its failure to the nearest error
 * boundary, and holds it while the calling component is mounted.
 */
export function useHeldLoad<T>(Loader: LoaderClass<T>, url: string, configure?: (loader: unknown) => void): T {
  const entry = entryFor(Loader, url, configure);
  useLayoutEffect(() => hold(entry), [entry]);
  if (!entry.settled) throw entry.promise;
  if (entry.error !== undefined) throw entry.error;
  return entry.value as T;
}

/** How many loaded files are kept now (held or waiting for their scene). */
export function loadedFileCount(): number {
  return entries.size;
}
