// The thumbnail encoder's worker: pixels in (transferred), a PNG data URL out.
// It never touches GL, so nothing of the engine's GL clean-up runs on its
// thread.

import { pngDataUrl, type ReadPixels } from './pngPicture';

export interface EncodeRequest extends ReadPixels {
  id: number;
}

export interface EncodeAnswer {
  id: number;
  png?: string;
  error?: string;
}

self.onmessage = (e: MessageEvent<EncodeRequest>) => {
  const { id, ...pixels } = e.data;
  pngDataUrl(pixels).then(
    (png) => self.postMessage({ id, png } satisfies EncodeAnswer),
    (error: unknown) =>
      self.postMessage({ id, error: error instanceof Error ? error.message : String(error) } satisfies EncodeAnswer),
  );
};
