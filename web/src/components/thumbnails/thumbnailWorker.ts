// The thumbnail worker: draws one model at a time for its thumbnail, off the
// page's thread, and answers a PNG data URL or the failure, with the
// renderer's counts so that the page can tell nothing stayed behind. Told to
// rest when the page has no more work, it lets its renderer and drawing
// surface go; the next request makes them again.

import { blobDataUrl } from './blobDataUrl';
import { drawableModel, type ModelSource } from './thumbnailModel';
import { ThumbnailScene, type GpuCounts } from './thumbnailScene';
import type { ThumbnailAnswer, ThumbnailMessage } from './thumbnailProtocol';

let scene: ThumbnailScene | null = null;
/** Models parsed and not yet freed. */
let held = 0;

async function capture(source: ModelSource): Promise<Omit<ThumbnailAnswer, 'id'>> {
  scene ??= new ThumbnailScene(new OffscreenCanvas(1, 1));
  const model = await drawableModel(source, scene.material);
  held += 1;
  const heldWhileDrawn = held;
  let drawn: GpuCounts;
  try {
    drawn = scene.capture(model.object);
  } finally {
    model.dispose();
    held -= 1;
  }
  const png = await blobDataUrl(await scene.picture());
  return { png, stats: { start: scene.start, drawn, after: scene.counts(), heldWhileDrawn } };
}

self.onmessage = (e: MessageEvent<ThumbnailMessage>) => {
  if ('rest' in e.data) {
    scene?.dispose();
    scene = null;
    return;
  }
  const { id, ...source } = e.data;
  capture(source).then(
    (answer) => self.postMessage({ id, ...answer } satisfies ThumbnailAnswer),
    (error: unknown) => {
      const stats = scene && { start: scene.start, drawn: scene.start, after: scene.counts(), heldWhileDrawn: 0 };
      self.postMessage({ id, error: error instanceof Error ? error.message : String(error), stats } satisfies ThumbnailAnswer);
    },
  );
};
