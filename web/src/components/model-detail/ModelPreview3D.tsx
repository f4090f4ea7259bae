// Interactive preview of a 3D model file (STL, OBJ, glTF, GLB, 3MF). The 3D
// engine is loaded on first use. Any failure while loading or drawing replaces
// the preview with a notice; each file gets a scene of its own.

import { lazy, Suspense, useRef } from 'react';
import { assetUrl } from '@/lib/format/assetUrl';
import { ErrorBoundary, errorMessage } from '@/components/ErrorBoundary';
import { PREVIEW } from '@/lib/three/previewConstants';
import { WireframePlaceholder } from './scene/WireframePlaceholder';

const PreviewScene = lazy(() => import('./scene/PreviewScene'));

export interface ModelPreview3DProps {
  /** Absolute path of the stored file. */
  filePath: string;
  /** The file's extension, in any case. */
  extension: string;
}

function logFailure(error: unknown): void {
  console.error('3D preview error:', errorMessage(error));
}

export function PreviewUnavailable({ error }: { error: unknown }) {
  return (
    <div className="flex h-full flex-col items-center justify-center gap-1 px-4 text-center" role="alert">
      <span className="text-3xl">⚠️</span>
      <p className="text-sm font-medium text-ink-muted">Preview unavailable</p>
      <p className="text-xs break-all text-ink-faint">{errorMessage(error).slice(0, PREVIEW.messageLength)}</p>
    </div>
  );
}

export function ModelPreview3D({ filePath, extension }: ModelPreview3DProps) {
  const box = useRef<HTMLDivElement>(null);
  // Marks the element once the model is drawn, for whoever watches the page.
  const shown = () => box.current?.setAttribute('data-model-shown', filePath);
  return (
    <div ref={box} className="h-full w-full bg-elevated" data-testid="model-preview-3d">
      <ErrorBoundary key={filePath} onError={logFailure} fallback={(e) => <PreviewUnavailable error={e} />}>
        {/* Until the 3D code has arrived, the placeholder is drawn without it. */}
        <Suspense fallback={<WireframePlaceholder />}>
          <PreviewScene url={assetUrl(filePath)} extension={extension.toLowerCase()} onModelShown={shown} />
        </Suspense>
      </ErrorBoundary>
    </div>
  );
}
