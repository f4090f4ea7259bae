// The page's side of the thumbnail worker (thumbnailWorker.ts): reads a
// model's file, hands the bytes over (transferred, not copied) and waits for
// the picture. The page thread only reads and schedules; parsing, drawing,
// read-back and PNG encoding all run in the worker.
//
// One worker serves the models of a queue run, one model at a time. Shortly
// after the last answer it lets its renderer and drawing surface go; the
// next run makes them again. A worker thread that has drawn is never ended
// while the page lives: this engine can abort the whole web process when
// such a thread exits (its thread-exit clean-up calls into GL with no current
// context). So a model given up (its time ran out, or the queue went away)
// leaves its worker to finish on its own; the next model goes to another
// worker, and the one left behind serves again once it has answered.

import type { Model } from '@/lib/native/types';
import { assetUrl } from '@/lib/format/assetUrl';
import { exposeForAutomation } from '@/lib/automation/testHook';
import { releaseFreedMemory } from '@/lib/native/bridge';
import { readWholeFile } from '@/components/model-detail/readFile';
import { holdLoadedModel } from '@/components/model-detail/scene/loaders';
import { loadedFileCount } from '@/components/model-detail/scene/modelCache';
import type { ModelSource } from './thumbnailModel';
import type { CaptureStats, ThumbnailAnswer, ThumbnailMessage } from './thumbnailProtocol';

/** How long a worker without work keeps its renderer for the next model. */
const REST_AFTER_MS = 2_000;
/**
 * How long after telling the worker to rest the web process is asked to hand
 * back what the run freed: the worker lets its renderer go within this time.
 */
const RELEASE_AFTER_REST_MS = 1_000;

/** The worker that takes the next model, if one is free. */
let worker: Worker | null = null;
/** Workers still drawing a model that was given up; each serves again once it answers. */
const leftDrawing = new Set<Worker>();
/** Free workers that answered after their model was given up. */
const spare: Worker[] = [];
/** Workers that failed: never asked again, only held so that they are not collected. */
const broken = new Set<Worker>();
let restTimer: ReturnType<typeof setTimeout> | undefined;
let nextId = 1;
/** Requests sent and not answered, by id, with the worker asked; settled with null when given up. */
const pending = new Map<number, { worker: Worker; settle: (answer: ThumbnailAnswer | null) => void }>();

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

function send(to: Worker, message: ThumbnailMessage, transfer: Transferable[] = []): void {
  to.postMessage(message, transfer);
}

function startWorker(): Worker {
  const started = new Worker(new URL('./thumbnailWorker.ts', import.meta.url), { type: 'module' });
  started.onmessage = (e: MessageEvent<ThumbnailAnswer>) => {
    const asked = pending.get(e.data.id);
    pending.delete(e.data.id);
    asked?.settle(e.data);
    if (leftDrawing.delete(started) && !broken.has(started)) {
      send(started, { rest: true });
      spare.push(started);
    }
    if (pending.size === 0) restWhenIdle();
  };
  // A worker that fails outside a request (its script did not load, or it
  // broke) is not asked again, and kept rather than ended, like any other;
  // its requests come back without a picture.
  started.onerror = (e) => {
    e.preventDefault();
    if (worker === started) worker = null;
    leftDrawing.delete(started);
    broken.add(started);
    settleAll(started);
  };
  return started;
}

function settleAll(of: Worker): void {
  for (const [id, asked] of [...pending]) {
    if (asked.worker !== of) continue;
    pending.delete(id);
    asked.settle(null);
  }
}

/** Gives up request `id`; its worker is left to finish it and serves again after. */
function giveUp(id: number): void {
  const asked = pending.get(id);
  if (!asked) return;
  if (worker === asked.worker) worker = null;
  leftDrawing.add(asked.worker);
  settleAll(asked.worker);
}

// The models' buffers that the rasterizer freed during the run stay resident
// in its threads' heap until they are handed back.
function restWhenIdle(): void {
  if (restTimer !== undefined) clearTimeout(restTimer);
  restTimer = setTimeout(() => {
    restTimer = undefined;
    if (pending.size !== 0 || !worker) return;
    send(worker, { rest: true });
    restTimer = setTimeout(() => {
      restTimer = undefined;
      if (pending.size === 0) releaseFreedMemory();
    }, RELEASE_AFTER_REST_MS);
  }, REST_AFTER_MS);
}

function ask(source: ModelSource, transfer: Transferable[]): { id: number; answer: Promise<ThumbnailAnswer | null> } {
  if (restTimer !== undefined) clearTimeout(restTimer);
  restTimer = undefined;
  const id = nextId++;
  const to = (worker ??= spare.pop() ?? startWorker());
  const answer = new Promise<ThumbnailAnswer | null>((resolve) => pending.set(id, { worker: to, settle: resolve }));
  try {
    send(to, { id, ...source }, transfer);
  } catch (error) {
    pending.delete(id);
    if (pending.size === 0) restWhenIdle();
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
  // A model given up is no longer the page's: its counts are the worker's start.
  const after = stats?.after ?? record.start ?? { geometries: 0, textures: 0 };
  record.after.push({ ...after, loadedFiles: loadedFiles() });
  record.maxLoadedFiles = Math.max(record.maxLoadedFiles, loadedFiles());
}

export interface ThumbnailJob {
  /** The PNG data URL, or undefined when no picture came (a read, parse or draw failed). */
  result: Promise<string | undefined>;
  /** Gives the model up: a draw still under way is left to its worker. Safe to call at any time. */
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
    if (asked !== null) giveUp(asked);
    finish();
  };
  return { result, cancel };
}
