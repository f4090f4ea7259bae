// Loads a model before the canvas that draws it. A file that cannot be read,
// or holds nothing to draw, then fails in the page's own tree, into the error
// boundary around the preview or thumbnail; inside a canvas the scene layer
// would first report the failure as an uncaught error. The canvas reuses the
// loaded result.

import type { ReactNode } from 'react';
import { useLoadedModel } from '@/lib/three/loaders';
import { assertDrawable } from '@/lib/three/modelObject';

export interface ModelLoadedProps {
  /** Lower-cased extension: stl, obj, glb, gltf or 3mf. */
  extension: string;
  url: string;
  children: ReactNode;
}

/** Suspends until the model has loaded; throws when it cannot be drawn. */
export function ModelLoaded({ extension, url, children }: ModelLoadedProps) {
  assertDrawable(useLoadedModel(extension, url));
  return <>{children}</>;
}
