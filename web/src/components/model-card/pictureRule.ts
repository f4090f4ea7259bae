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
  { kind: 'picture'; src: string } | { kind: 'drawing'; src: string } | { kind: 'label'; extension: string };

export function isDrawingExtension(extension: string): boolean {
  return extension.toLowerCase() === 'svg';
}

// The stored file that the card's picture shows: the thumbnail when there
// is one, else a raster picture's own file; none otherwise.
function picturePath(model: PictureSubject): string | null {
  if (model.thumbnail_path) return model.thumbnail_path;
  if (isRasterExtension(model.extension)) return model.file_path;
  return null;
}

// The card's content for `model` given its failure flag.
export function cardPicture(model: PictureSubject, failed: boolean): CardPicture {
  const path = failed ? null : picturePath(model);
  if (path) return { kind: 'picture', src: assetUrl(path) };
  if (isDrawingExtension(model.extension)) return { kind: 'drawing', src: assetUrl(model.file_path) };
  return { kind: 'label', extension: model.extension };
}

// The smallest and largest box the shell scales pictures for.
export const minPictureBox = 16;
export const maxPictureBox = 1024;

/**
 * The box, in device pixels, that a card's picture is made for when the
 * picture area is `cssWidth` CSS pixels wide (its longer side: the area is
 * 4 by 3): the width times the display's scale, counted from 1 to 2, rounded
 * up to a multiple of 16 so that a few pixels of resizing keep the same
 * pictures, but never more than twice the width. None while the width is
 * unknown or too small to be worth a picture of its own.
 */
export function cardPictureBox(cssWidth: number, devicePixelRatio: number): number | null {
  if (!(cssWidth >= minPictureBox / 2)) return null;
  const scale = Math.min(2, Math.max(1, Number.isFinite(devicePixelRatio) ? devicePixelRatio : 1));
  const box = Math.min(Math.ceil((cssWidth * scale) / 16) * 16, Math.floor(2 * cssWidth));
  return Math.min(maxPictureBox, Math.max(minPictureBox, box));
}

/**
 * The address a card's picture loads: the stored picture scaled for `box`,
 * or the stored file itself when the box is unknown or the scaled picture
 * failed to load (`sizedFailed`). The empty text when the card shows no
 * picture (the same rule as cardPicture's).
 */
export function cardPictureSource(model: PictureSubject, box: number | null, sizedFailed: boolean): string {
  const path = picturePath(model);
  if (!path) return '';
  return box === null || sizedFailed ? assetUrl(path) : assetUrl(path, { size: box });
}
