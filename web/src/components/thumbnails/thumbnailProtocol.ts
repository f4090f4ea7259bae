// The messages between the page and the thumbnail worker.

import type { ModelSource } from './thumbnailModel';
import type { GpuCounts } from './thumbnailScene';

/** One model to draw; the bytes are transferred. */
export interface ThumbnailRequest extends ModelSource {
  id: number;
}

/** Tells an idle worker to let its renderer and drawing surface go until the next request. */
export interface RestRequest {
  rest: true;
}

export type ThumbnailMessage = ThumbnailRequest | RestRequest;

/** What the worker's renderer held: after warming up, while the model was drawn, after it was freed. */
export interface CaptureStats {
  start: GpuCounts;
  drawn: GpuCounts;
  after: GpuCounts;
  /** Models the worker held while this one was drawn. */
  heldWhileDrawn: number;
}

/** The answer to a request: the PNG data URL, or the failure's text. */
export interface ThumbnailAnswer {
  id: number;
  png?: string;
  error?: string;
  /** Null when the worker failed before its renderer was made. */
  stats: CaptureStats | null;
}
