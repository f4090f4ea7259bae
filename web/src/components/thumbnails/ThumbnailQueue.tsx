// Renders the missing thumbnails of the page's 3D models one at a time, in the
// background, and stores each through save_thumbnail. Shows nothing.
//
// Every model is rendered at most once while the queue is mounted, whatever the
// outcome. A change of the candidate list never stops the current render; its
// picture is stored even when the model is no longer listed. The next model is
// taken only at an idle moment after a frame, so that the page draws and
// answers input between two captures.

import { lazy, Suspense, useCallback, useEffect, useRef, useState } from 'react';
import { saveThumbnail } from '@/lib/native/commands';
import type { Model } from '@/lib/native/types';
import { ErrorBoundary } from '@/components/model-detail/ErrorBoundary';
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

  useEffect(() => {
    if (current !== null || nextCandidate(models, attempted.current) === null) return;
    return afterIdleFrame(() => setCurrent(nextCandidate(models, attempted.current)));
  }, [models, current]);

  const finish = useCallback((model: Model, dataUrl?: string) => {
    if (attempted.current.has(model.id)) return;
    attempted.current.add(model.id);
    setCurrent((c) => (c?.id === model.id ? null : c));
    if (!dataUrl) return;
    saveThumbnail(model.id, dataUrl).then(
      (path) => generated.current(model.id, path),
      (error: unknown) => console.error('Thumbnail save failed:', error),
    );
  }, []);

  if (current === null) return null;
  const model = current;
  return (
    <ErrorBoundary key={model.id} fallback={() => null} onError={() => finish(model)}>
      <Suspense fallback={null}>
        <ThumbnailRenderer model={model} onDone={(dataUrl) => finish(model, dataUrl)} />
      </Suspense>
    </ErrorBoundary>
  );
}
