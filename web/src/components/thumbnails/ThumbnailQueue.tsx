// Renders the missing thumbnails of the page's 3D models one at a time, in the
// background, and stores each through save_thumbnail. Shows nothing.
//
// Every model is rendered at most once while the queue is mounted, whatever the
// outcome. A change of the candidate list never stops the current render; its
// picture is stored even when the model is no longer listed. The next model is
// taken only at an idle moment after a frame, so that the page draws and
// answers input between two captures. The stored paths go back to the page
// together, at such a moment too: each one makes the page draw its list
// again, which is better done once for the pictures saved meanwhile than
// while the user types.

import { lazy, Suspense, useCallback, useEffect, useRef, useState } from 'react';
import { saveThumbnail } from '@/lib/native/commands';
import type { Model } from '@/lib/native/types';
import { ErrorBoundary } from '@/components/ErrorBoundary';
import { afterIdleFrame } from './idle';
import { nextCandidate } from './needsThumbnail';

const ThumbnailRenderer = lazy(() => import('./ThumbnailRenderer'));

export interface ThumbnailQueueProps {
  /** The page's models that need a thumbnail, in the page's list order. */
  models: readonly Model[];
  /** Called with a model id and the stored thumbnail's path. */
  onGenerated: (modelId: string, thumbnailPath: string) => void;
}

export function ThumbnailQueue({ models, onGenerated }: ThumbnailQueueProps) {
  const attempted = useRef(new Set<string>());
  const [current, setCurrent] = useState<Model | null>(null);
  const generated = useRef(onGenerated);
  generated.current = onGenerated;
  /** Stored paths not yet handed to the page, by model id, and the pending hand-over. */
  const stored = useRef(new Map<string, string>());
  const handOver = useRef<(() => void) | null>(null);

  const handOverNow = useCallback(() => {
    handOver.current = null;
    const paths = [...stored.current];
    stored.current.clear();
    for (const [id, path] of paths) generated.current(id, path);
  }, []);
  const onStored = useCallback(
    (id: string, path: string) => {
      stored.current.set(id, path);
      handOver.current ??= afterIdleFrame(handOverNow);
    },
    [handOverNow],
  );
  // Paths that came just before the queue goes are handed over as it goes.
  useEffect(
    () => () => {
      handOver.current?.();
      if (stored.current.size > 0) handOverNow();
    },
    [handOverNow],
  );

  useEffect(() => {
    if (current !== null || nextCandidate(models, attempted.current) === null) return;
    return afterIdleFrame(() => setCurrent(nextCandidate(models, attempted.current)));
  }, [models, current]);

  // The next model is taken as soon as this one's pixels are read: its
  // picture is encoded and saved while the next one loads and draws.
  const finish = useCallback(
    (model: Model, picture?: Promise<string | undefined>) => {
      if (attempted.current.has(model.id)) return;
      attempted.current.add(model.id);
      setCurrent((c) => (c?.id === model.id ? null : c));
      void picture?.then((dataUrl) => {
        if (!dataUrl) return;
        saveThumbnail(model.id, dataUrl).then(
          (path) => onStored(model.id, path),
          (error: unknown) => console.error('Thumbnail save failed:', error),
        );
      });
    },
    [onStored],
  );

  if (current === null) return null;
  const model = current;
  return (
    <ErrorBoundary key={model.id} fallback={() => null} onError={() => finish(model)}>
      <Suspense fallback={null}>
        <ThumbnailRenderer model={model} onDone={(picture) => finish(model, picture)} />
      </Suspense>
    </ErrorBoundary>
  );
}
