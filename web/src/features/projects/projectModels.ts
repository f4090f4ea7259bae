// Pure operations of one project's page: the file count text, the viewer
// rule, the delete prompt and the changes made to its copy of the models by
// uploads, deletions and new thumbnails.

import { isThreeDExtension } from '@/lib/models/fileKinds';
import type { Model } from '@/lib/native/types';

// "1 file", else "{n} files".
export function fileCountText(count: number): string {
  return count === 1 ? '1 file' : `${count} files`;
}

// Whether "Open in viewer" is offered for `model`: only when a viewer was
// found and the lower-cased extension is a 3D one.
export function offersViewer(model: Model, viewerAvailable: boolean): boolean {
  return viewerAvailable && isThreeDExtension(model.extension);
}

// The confirmation text before a model is deleted from the library.
export function deleteModelPrompt(name: string): string {
  return `Delete "${name}" permanently?`;
}

// `imported`, in the order given, before the models already listed.
export function withImported(models: readonly Model[], imported: readonly Model[]): Model[] {
  return [...imported, ...models];
}
