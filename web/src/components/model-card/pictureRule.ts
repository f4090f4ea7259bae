// Which picture a model card shows. The card keeps a failure flag: once its
// picture failed to load it shows no picture for the rest of its life, and
// falls back to the drawing itself (SVG) or to the extension label.

import { assetUrl } from '@/lib/format/assetUrl';
import { isRasterExtension } from '@/lib/models/fileKinds';

export interface PictureSubject {
  extension: string;
  file_path: string;
  thumbnail_path: string | null;
}

export type CardPicture =
  | { kind: 'picture'; src: string }
  | { kind: 'drawing'; src: string }
  | { kind: 'label'; extension: string };

export function isDrawingExtension(extension: string): boolean {
  return extension.toLowerCase() === 'svg';
}

// The card's content for `model` given its failure flag.
export function cardPicture(model: PictureSubject, failed: boolean): CardPicture {
  if (!failed) {
    if (model.thumbnail_path) return { kind: 'picture', src: assetUrl(model.thumbnail_path) };
    if (isRasterExtension(model.extension)) return { kind: 'picture', src: assetUrl(model.file_path) };
  }
  if (isDrawingExtension(model.extension)) return { kind: 'drawing', src: assetUrl(model.file_path) };
  return { kind: 'label', extension: model.extension };
}
