// Draws one model for its thumbnail in the thumbnail worker and reports a PNG
// data URL, or nothing when the model fails to load, has nothing to draw, or
// no picture comes within the time limit. When it is removed, the model is
// given up: a draw still under way ends with its worker.

import { useEffect, useRef } from 'react';
import type { Model } from '@/lib/native/types';
import { THUMBNAIL } from '@/components/model-detail/scene/previewConstants';
import { captureThumbnail } from './thumbnailJobs';

export interface ThumbnailRendererProps {
  model: Model;
  /** Called once with a PNG data URL, or with nothing when no picture came. */
  onDone: (dataUrl?: string) => void;
}

export default function ThumbnailRenderer({ model, onDone }: ThumbnailRendererProps) {
  const onDoneRef = useRef(onDone);
  onDoneRef.current = onDone;

  useEffect(() => {
    let live = true;
    const report = (dataUrl?: string) => {
      if (!live) return;
      live = false;
      onDoneRef.current(dataUrl);
    };
    const job = captureThumbnail(model);
    const timer = window.setTimeout(() => {
      job.cancel();
      report();
    }, THUMBNAIL.timeLimitMs);
    void job.result.then(report);
    return () => {
      live = false;
      window.clearTimeout(timer);
      job.cancel();
    };
    // The queue gives each model a renderer of its own.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  // The drawing happens in the worker; the page shows nothing for it.
  return null;
}
