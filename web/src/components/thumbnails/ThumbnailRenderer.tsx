// The off-screen scene that draws one model for its thumbnail: 400 by 400 CSS
// pixels at pixel ratio 2 (an 800 by 800 picture), transparent background, no
// environment, controls or rotation. Reports a PNG data URL, or nothing when
// the model fails to load or no picture comes within the time limit.

import { Suspense, useEffect, useRef } from 'react';
import { Canvas } from '@react-three/fiber';
import { MeshStandardMaterial, type Group } from 'three';
import type { Model } from '@/lib/native/types';
import { assetUrl } from '@/lib/format/assetUrl';
import { ErrorBoundary } from '@/components/model-detail/ErrorBoundary';
import { CentredModel } from '@/components/model-detail/scene/CentredModel';
import { ModelLoaded } from '@/components/model-detail/scene/ModelLoaded';
import { FIELD_OF_VIEW, FILL_LIGHT, KEY_LIGHT, START_CAMERA, THUMBNAIL } from '@/components/model-detail/scene/previewConstants';
import { ThumbnailCapture } from './ThumbnailCapture';

/** One material shared by every thumbnail. */
let sharedMaterial: MeshStandardMaterial | null = null;
function thumbnailMaterial(): MeshStandardMaterial {
  sharedMaterial ??= new MeshStandardMaterial(THUMBNAIL.material);
  return sharedMaterial;
}

export interface ThumbnailRendererProps {
  model: Model;
  /** Called once with a PNG data URL, or with nothing when no picture came. */
  onDone: (dataUrl?: string) => void;
}

export default function ThumbnailRenderer({ model, onDone }: ThumbnailRendererProps) {
  const groupRef = useRef<Group>(null);
  const reported = useRef(false);
  const onDoneRef = useRef(onDone);
  onDoneRef.current = onDone;
  const report = (dataUrl?: string) => {
    if (reported.current) return;
    reported.current = true;
    onDoneRef.current(dataUrl);
  };

  useEffect(() => {
    const timer = window.setTimeout(() => report(), THUMBNAIL.timeLimitMs);
    return () => window.clearTimeout(timer);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  return (
    <div
      aria-hidden="true"
      data-testid="thumbnail-renderer"
      style={{
        position: 'fixed',
        left: -10_000,
        top: 0,
        width: THUMBNAIL.size,
        height: THUMBNAIL.size,
        pointerEvents: 'none',
      }}
    >
      <ErrorBoundary fallback={() => null} onError={() => report()}>
        <Suspense fallback={null}>
          <ModelLoaded extension={model.extension.toLowerCase()} url={assetUrl(model.file_path)}>
            <Canvas
              dpr={THUMBNAIL.pixelRatio}
              gl={{ antialias: true, alpha: true, preserveDrawingBuffer: true }}
              camera={{ fov: FIELD_OF_VIEW, position: START_CAMERA }}
            >
              <ambientLight color="#ffffff" intensity={THUMBNAIL.ambient} />
              <directionalLight position={KEY_LIGHT.position} intensity={KEY_LIGHT.intensity} color={KEY_LIGHT.color} />
              <directionalLight position={FILL_LIGHT.position} intensity={FILL_LIGHT.intensity} color={FILL_LIGHT.color} />
              <Suspense fallback={null}>
                <group ref={groupRef}>
                  <CentredModel
                    extension={model.extension.toLowerCase()}
                    url={assetUrl(model.file_path)}
                    material={thumbnailMaterial()}
                  />
                </group>
                <ThumbnailCapture groupRef={groupRef} onCapture={(url) => report(url)} />
              </Suspense>
            </Canvas>
          </ModelLoaded>
        </Suspense>
      </ErrorBoundary>
    </div>
  );
}
