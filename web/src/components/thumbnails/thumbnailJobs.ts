// Draws a model's thumbnail on the page's thread, in the one thumbnail scene
// (thumbnailScene.ts) that lives beside the detail panel's preview, and
// answers the PNG data URL.
//
// The model comes from the preview's shared loaders, so a file shown in the
// preview is not read again for its thumbnail, and the other way round; their
// parsing runs off the page's thread where it is heavy (STL and OBJ). The
// scene draws one frame per animation frame and the rasterizer draws them on
// its own threads; the picture read back goes to a worker that encodes the PNG
// (pngWorker.ts), which never touches GL.
//
// Why not a worker with a context of its own: with two threads drawing
// through Mesa's software rasterizer, the page's thread crashed in it, and a
// worker's context given back at rest (or its thread ending) cost the page
// its own contexts. One thread and one context that is never lost avoid both.

import type { Model } from '@/lib/native/types';
import { assetUrl } from '@/lib/format/assetUrl';
import { exposeForAutomation } from '@/lib/automation/testHook';
import { releaseFreedMemory } from '@/lib/native/shell';
import { holdLoadedModel } from '@/lib/three/loaders';
import { loadedFileCount } from '@/lib/three/modelCache';
import { drawableModel } from './thumbnailModel';
import { ThumbnailScene, type GpuCounts } from './thumbnailScene';
import { pngDataUrl, type ReadPixels } from './pngPicture';
import type { EncodeAnswer, EncodeRequest } from './pngWorker';

/**
 * How long after the last capture the web process is asked to hand back the
 * heap the run freed (the rasterizer's buffers stay resident in its threads'
 * arenas until then).
 */
const RELEASE_AFTER_MS = 3_000;

/** What the end-to-end tests read: the renderer's live counts around each capture. */
interface JobRecord {
  /** Counts of the renderer when it was made and warmed up. */
  start: GpuCounts | null;
  /** Counts after each model was let go. */
  after: Array<GpuCounts & { loadedFiles: number }>;
  /** The most loaded files kept while a model was drawn or let go. */
  maxLoadedFiles: number;
  /** The highest counts seen while a model was drawn. */
  drawn: GpuCounts;
}
const record: JobRecord = { start: null, after: [], maxLoadedFiles: 0, drawn: { geometries: 0, textures: 0 } };
const recording = exposeForAutomation('thumbnails', { record, loadedFiles: loadedFileCount });

let scene: ThumbnailScene | null = null;
let sceneMade: Promise<ThumbnailScene> | null = null;
/** The scene's captures, one after another: a given-up one ends before the next draws. */
let sceneFree: Promise<unknown> = Promise.resolve();
let releaseTimer: ReturnType<typeof setTimeout> | undefined;

/** The thumbnail scene, made and warmed up on first use and kept while the page lives. */
function theScene(): Promise<ThumbnailScene> {
  sceneMade ??= (async () => {
    const made = new ThumbnailScene(document.createElement('canvas'));
    await made.warmUp(nextFrame);
    scene = made;
    record.start = made.start;
    return made;
  })().catch((error: unknown) => {
    // The next capture tries again.
    sceneMade = null;
    throw error;
  });
  return sceneMade;
}

function nextFrame(): Promise<void> {
  return new Promise((resolve) => requestAnimationFrame(() => resolve()));
}

function inTurn<T>(run: () => Promise<T>): Promise<T> {
  const turn = sceneFree.then(run, run);
  sceneFree = turn.catch(() => undefined);
  return turn;
}

// ---- the encoder worker ---------------------------------------------------

let encoder: Worker | null = null;
let nextEncode = 1;
const encoding = new Map<number, (answer: EncodeAnswer) => void>();

function startEncoder(): Worker {
  const started = new Worker(new URL('./pngWorker.ts', import.meta.url), { type: 'module' });
  started.onmessage = (e: MessageEvent<EncodeAnswer>) => {
    const settle = encoding.get(e.data.id);
    encoding.delete(e.data.id);
    settle?.(e.data);
  };
  // An encoder that broke answers its pictures with the failure; the next
  // picture starts another (it never drew, so it may end).
  started.onerror = (e) => {
    e.preventDefault();
    if (encoder === started) encoder = null;
    started.terminate();
    for (const [id, settle] of [...encoding]) {
      encoding.delete(id);
      settle({ id, error: e.message || 'PNG encoding failed' });
    }
  };
  return started;
}

/** The pixels as a PNG data URL, encoded off the page's thread where it has workers. */
function encode(pixels: ReadPixels): Promise<string> {
  if (typeof Worker === 'undefined') return pngDataUrl(pixels);
  const to = (encoder ??= startEncoder());
  const id = nextEncode++;
  return new Promise((resolve, reject) => {
    encoding.set(id, (answer) =>
      answer.png ? resolve(answer.png) : reject(new Error(answer.error ?? 'PNG encoding failed')),
    );
    to.postMessage({ id, ...pixels } satisfies EncodeRequest, [pixels.data.buffer]);
  });
}

// ---- jobs -----------------------------------------------------------------

function note(drawn: GpuCounts | null): void {
  if (!recording) return;
  const counts = scene?.counts() ?? record.start ?? { geometries: 0, textures: 0 };
  if (drawn) {
    record.drawn.geometries = Math.max(record.drawn.geometries, drawn.geometries);
    record.drawn.textures = Math.max(record.drawn.textures, drawn.textures);
  }
  record.after.push({ ...counts, loadedFiles: loadedFileCount() });
  record.maxLoadedFiles = Math.max(record.maxLoadedFiles, loadedFileCount());
}

function releaseWhenQuiet(): void {
  if (releaseTimer !== undefined) clearTimeout(releaseTimer);
  releaseTimer = setTimeout(() => {
    releaseTimer = undefined;
    releaseFreedMemory();
  }, RELEASE_AFTER_MS);
}

export interface ThumbnailJob {
  /**
   * Settles once the model is off the scene: with its picture, still being
   * encoded, when its pixels were read back, else with undefined (a read,
   * parse or draw failed, or the model was given up first). The scene is
   * free for the next model from here on.
   */
  captured: Promise<{ picture: Promise<string | undefined> } | undefined>;
  /** The PNG data URL, or undefined when no picture came (a read, parse, draw or encode failed). */
  result: Promise<string | undefined>;
  /** Gives the model up: no frame of it is drawn, nor its pixels read, after this. Safe to call at any time. */
  cancel: () => void;
}

/** Starts drawing the thumbnail of `model`. */
export function captureThumbnail(model: Model): ThumbnailJob {
  let live = true;
  if (releaseTimer !== undefined) clearTimeout(releaseTimer);
  releaseTimer = undefined;
  const run = async (): Promise<ReadPixels | null> => {
    const extension = model.extension.toLowerCase();
    const held = holdLoadedModel(extension, assetUrl(model.file_path));
    let drawn: GpuCounts | null = null;
    let pixels: ReadPixels | null = null;
    try {
      const loaded = await held.loaded;
      if (!live) return null;
      const captured = await inTurn(async () => {
        if (!live) return null;
        const on = await theScene();
        if (!live) return null;
        if (recording) record.maxLoadedFiles = Math.max(record.maxLoadedFiles, loadedFileCount());
        return on.capture(drawableModel(loaded, extension, on.material), nextFrame, () => live);
      });
      drawn = captured?.drawn ?? null;
      pixels = captured?.pixels ?? null;
    } finally {
      held.release();
      note(drawn);
      releaseWhenQuiet();
    }
    return pixels;
  };
  // Pixels once read are encoded whatever becomes of the job: the model has
  // left the scene, and the next one draws while this one is encoded.
  const captured = run().then(
    (pixels) => (pixels ? { picture: encode(pixels).catch(() => undefined) } : undefined),
    () => undefined,
  );
  return {
    captured,
    result: captured.then((c) => c?.picture),
    cancel: () => {
      live = false;
    },
  };
}
