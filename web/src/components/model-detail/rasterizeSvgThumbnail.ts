// Draws an SVG drawing onto a 256 by 256 canvas for its thumbnail.

import { SVG_RENDER_FAILED, SVG_THUMBNAIL, thumbnailPlacement, withDefaultSize } from './svgText';

/**
 * Resolves with a PNG data URL ("data:image/png;base64,..."): the drawing
 * fitted into 216 by 216 and centred on a "#fdf8f4" background. Rejects with
 * "SVG canvas render failed" when the drawing cannot be loaded as a picture.
 */
export function rasterizeSvgThumbnail(svgText: string): Promise<string> {
  return new Promise((resolve, reject) => {
    const canvas = document.createElement('canvas');
    canvas.width = SVG_THUMBNAIL.size;
    canvas.height = SVG_THUMBNAIL.size;
    const ctx = canvas.getContext('2d');
    if (!ctx) {
      reject(new Error(SVG_RENDER_FAILED));
      return;
    }
    ctx.fillStyle = SVG_THUMBNAIL.background;
    ctx.fillRect(0, 0, SVG_THUMBNAIL.size, SVG_THUMBNAIL.size);
    const blob = new Blob([withDefaultSize(svgText)], { type: 'image/svg+xml;charset=utf-8' });
    const url = URL.createObjectURL(blob);
    const img = new Image();
    img.onload = () => {
      const p = thumbnailPlacement(img.naturalWidth, img.naturalHeight);
      try {
        ctx.drawImage(img, p.x, p.y, p.width, p.height);
        resolve(canvas.toDataURL('image/png'));
      } catch {
        reject(new Error(SVG_RENDER_FAILED));
      } finally {
        URL.revokeObjectURL(url);
      }
    };
    img.onerror = () => {
      URL.revokeObjectURL(url);
      reject(new Error(SVG_RENDER_FAILED));
    };
    img.src = url;
  });
}
