// Draws one model for its thumbnail on the shared off-screen stage and reports
// a PNG data URL, or nothing when the model fails to load, has nothing to
// draw, or no picture comes within the time limit. Each frame of the capture
// is drawn in its own display frame, so the page keeps its turn between them;
// the picture is encoded off the drawing loop.
//
// When it is removed, everything it made goes: the model leaves the stage and
// its hold on the loaded file is let go.

import { useEffect, useRef } from 'react';
import { Group } from 'three';
import type { Model } from '@/lib/native/types';
import { assetUrl } from '@/lib/format/assetUrl';
import { holdLoadedModel } from '@/components/model-detail/scene/loaders';
import { localBounds, modelObject } from '@/components/model-detail/scene/modelObject';
import { THUMBNAIL } from '@/components/model-detail/scene/previewConstants';
import { ThumbnailCapture } from './ThumbnailCapture';
import { pngDataUrl } from './pngPicture';
import { leaveStage, takeStage, thumbnailMaterial } from './thumbnailStage';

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
    let frame = 0;
    const report = (dataUrl?: string) => {
      if (!live) return;
      live = false;
      onDoneRef.current(dataUrl);
    };
    const timer = window.setTimeout(() => report(), THUMBNAIL.timeLimitMs);
    const extension = model.extension.toLowerCase();
    const stage = takeStage();
    let held: ReturnType<typeof holdLoadedModel> | null = null;
    try {
      held = holdLoadedModel(extension, assetUrl(model.file_path));
    } catch {
      report();
    }
    held?.loaded.then(
      (loaded) => {
        if (!live) return;
        const object = modelObject(loaded, extension, thumbnailMaterial());
        const box = localBounds(object);
        // A file without a single point (an empty STL) gives no picture.
        if (box.isEmpty()) return report();
        const centring = new Group();
        centring.position.copy(box.getCenter(box.min.clone()).negate());
        centring.add(object);
        stage.show(centring);
        const capture = new ThumbnailCapture(
          () => stage.group,
          (pixels) => {
            stage.clear();
            pixels.then(pngDataUrl).then(report, () => report());
          },
        );
        const tick = () => {
          if (!live) return;
          try {
            capture.frame(stage.renderer, stage.scene, stage.camera);
            if (capture.captured) return;
            stage.renderer.render(stage.scene, stage.camera);
            // Hand the frame to the GPU now, so that it is drawn before the capture waits for it.
            stage.renderer.getContext().flush();
          } catch {
            return report();
          }
          frame = requestAnimationFrame(tick);
        };
        frame = requestAnimationFrame(tick);
      },
      () => report(),
    );
    return () => {
      live = false;
      cancelAnimationFrame(frame);
      window.clearTimeout(timer);
      stage.clear();
      held?.release();
      leaveStage(stage);
    };
    // The queue gives each model a renderer of its own.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  // The stage draws off the document; this marks where the scene of the page is.
  return (
    <div
      aria-hidden="true"
      data-testid="thumbnail-renderer"
      style={{ position: 'fixed', left: -10_000, top: 0, width: THUMBNAIL.size, height: THUMBNAIL.size, pointerEvents: 'none' }}
    />
  );
}
