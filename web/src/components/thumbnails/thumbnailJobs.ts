// The page's side of the thumbnail worker (thumbnailWorker.ts): reads a
// model's file, hands the bytes over (transferred, not copied) and waits for
// the picture. The page thread only reads and schedules; parsing, drawing,
// read-back and PNG encoding all run in the worker.
//
// One worker serves the models of a queue run, one model at a time. It is
// ended, memory and drawing surface and all, shortly after the last answer,
// and at once when a model is given up (its time ran out, or the queue went
// away), so that a stuck draw never holds up the next model.

import type { Model } from '@/lib/native/types';
import { assetUrl } from '@/lib/format/assetUrl';
import { exposeForAutomation } from '@/lib/automation/testHook';
import { readWholeFile } from '@/components/model-detail/readFile';
import { holdLoadedModel } from '@/components/model-detail/scene/loaders';
import { loadedFileCount } from '@/components/model-detail/scene/modelCache';
import type { ModelSource } from './thumbnailModel';
import type { CaptureStats, ThumbnailAnswer, ThumbnailRequest } from './thumbnailProtocol';

/** How long a worker without work waits for the next model before it is ended. */
const KEEP_IDLE_MS = 2_000;

let worker: Worker | null = null;
let idleTimer: ReturnType<typeof setTimeout> | undefined;
let nextId = 1;
/** Requests sent and not answered, by id; settled with null when the worker is ended. */
const pending = new Map<number, (answer: ThumbnailAnswer | null) => void>();

interface Counts {
  geometries: number;
  textures: number;
}
/** What the end-to-end tests read: the worker renderer's live counts around each capture. */
interface JobRecord {
  /** Counts of the worker's renderer when it was made and warmed up. */
  start: Counts | null;
  /** Counts after each model was let go. */
  after: Array<Counts & { loadedFiles: number }>;
  /** The most loaded files kept (page cache and worker) while a model was drawn or let go. */
  maxLoadedFiles: number;
  /** The highest counts seen while a model was drawn. */
  drawn: Counts;
}
const record: JobRecord = { start: null, after: [], maxLoadedFiles: 0, drawn: { geometries: 0, textures: 0 } };
/** Files loaded now: the page's cache, and the one in the worker while it is asked for. */
const loadedFiles = () => loadedFileCount() + pending.size;
const recording = exposeForAutomation('thumbnails', { record, loadedFiles });

function startWorker(): Worker {
  const started = new Worker(new URL('./thumbnailWorker.ts', import.meta.url), { type: 'module' });
  started.onmessage = (e: MessageEvent<ThumbnailAnswer>) => {
    const settle = pending.get(e.data.id);
    pending.delete(e.data.id);
    settle?.(e.data);
    if (pending.size === 0) endWhenIdle();
  };
  // A worker that fails outside a request (it could not start) is ended; its
  // requests come back without a picture.
  started.onerror = (e) => {
    e.preventDefault();
    stopWorker();
  };
  return started;
}

function stopWorker(): void {
  if (idleTimer !== undefined) clearTimeout(idleTimer);
  idleTimer = undefined;
  worker?.terminate();
  worker = null;
  const settles = [...pending.values()];
  pending.clear();
  for (const settle of settles) settle(null);
}

function endWhenIdle(): void {
  if (idleTimer !== undefined) clearTimeout(idleTimer);
  idleTimer = setTimeout(() => {
    idleTimer = undefined;
    if (pending.size === 0) stopWorker();
  }, KEEP_IDLE_MS);
}

function ask(source: ModelSource, transfer: Transferable[]): { id: number; answer: Promise<ThumbnailAnswer | null> } {
  if (idleTimer !== undefined) clearTimeout(idleTimer);
  idleTimer = undefined;
  const id = nextId++;
  const answer = new Promise<ThumbnailAnswer | null>((resolve) => pending.set(id, resolve));
  worker ??= startWorker();
  try {
    worker.postMessage({ id, ...source } satisfies ThumbnailRequest, transfer);
  } catch (error) {
    pending.delete(id);
    if (pending.size === 0) endWhenIdle();
    throw error;
  }
  return { id, answer };
}

/** What the worker is sent for `model`: its bytes, or for 3MF the model loaded in the page. */
async function sourceOf(model: Model): Promise<{ source: ModelSource; transfer: Transferable[] }> {
  const extension = model.extension.toLowerCase();
  const url = assetUrl(model.file_path);
  if (extension === '3mf') {
    const held = holdLoadedModel(extension, url);
    try {
      const loaded = await held.loaded;
      if (loaded.kind !== 'object') throw new Error('A 3MF file loads as an object');
      return { source: { extension, url, json: loaded.object.toJSON() }, transfer: [] };
    } finally {
      held.release();
    }
  }
  const bytes = await readWholeFile(model.file_path);
  return { source: { extension, url, bytes }, transfer: [bytes] };
}

function note(stats: CaptureStats | null | undefined): void {
  if (!recording) return;
  if (stats) {
    record.start ??= stats.start;
    record.drawn.geometries = Math.max(record.drawn.geometries, stats.drawn.geometries);
    record.drawn.textures = Math.max(record.drawn.textures, stats.drawn.textures);
    record.maxLoadedFiles = Math.max(record.maxLoadedFiles, loadedFileCount() + stats.heldWhileDrawn);
  }
  // A model given up took its worker with it: nothing of it is left.
  const after = stats?.after ?? record.start ?? { geometries: 0, textures: 0 };
  record.after.push({ ...after, loadedFiles: loadedFiles() });
  record.maxLoadedFiles = Math.max(record.maxLoadedFiles, loadedFiles());
}

export interface ThumbnailJob {
  /** The PNG data URL, or undefined when no picture came (a read, parse or draw failed). */
  result: Promise<string | undefined>;
  /** Gives the model up: a draw still under way ends with its worker. Safe to call at any time. */
  cancel: () => void;
}

/** Starts drawing the thumbnail of `model`. */
export function captureThumbnail(model: Model): ThumbnailJob {
  let cancelled = false;
  let noted = false;
  let asked: number | null = null;
  const finish = (stats?: CaptureStats | null) => {
    if (noted) return;
    noted = true;
    note(stats);
  };
  const result = (async () => {
    const { source, transfer } = await sourceOf(model);
    if (cancelled) return undefined;
    const { id, answer } = ask(source, transfer);
    asked = id;
    const answered = await answer;
    finish(answered?.stats);
    return answered?.png;
  })().catch(() => {
    finish();
    return undefined;
  });
  const cancel = () => {
    cancelled = true;
    if (asked !== null && pending.has(asked)) stopWorker();
    finish();
  };
  return { result, cancel };
}
