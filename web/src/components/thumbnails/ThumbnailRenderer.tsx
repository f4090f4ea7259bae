// Draws one model for its thumbnail in the thumbnail scene and reports its
// picture as soon as the pixels are read back (the PNG data URL follows from
// the encoder), or nothing when the model fails to load, has nothing to draw,
// or no pixels come within the time limit. When it is removed, the model is
// given up: no frame of it is drawn after that.

import { useEffect, useRef } from 'react';
import type { Model } from '@/lib/native/types';
import { THUMBNAIL } from '@/lib/three/previewConstants';
import { captureThumbnail } from './thumbnailJobs';

export interface ThumbnailRendererProps {
  model: Model;
  /**
   * Called once: with the picture (a PNG data URL once encoded, or undefined
   * when the encoding failed) when the pixels were read, or with nothing when
   * no picture came.
   */
  onDone: (picture?: Promise<string | undefined>) => void;
}

export default function ThumbnailRenderer({ model, onDone }: ThumbnailRendererProps) {
  const onDoneRef = useRef(onDone);
  onDoneRef.current = onDone;

  useEffect(() => {
    let live = true;
    const report = (picture?: Promise<string | undefined>) => {
      if (!live) return;
      live = false;
      onDoneRef.current(picture);
    };
    const job = captureThumbnail(model);
    const timer = window.setTimeout(() => {
      job.cancel();
      report();
    }, THUMBNAIL.timeLimitMs);
    void job.captured.then((captured) => report(captured?.picture));
    return () => {
      live = false;
      window.clearTimeout(timer);
      job.cancel();
    };
    // The queue gives each model a renderer of its own.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  // The drawing happens on a canvas of the scene's own; the page shows nothing for it.
  return null;
}
