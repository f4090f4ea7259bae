// Text rules of SVG drawings: the markup put into the page, and the size and
// placement of the drawing in its thumbnail.

import DOMPurify from 'dompurify';

/** Thumbnail canvas side, background, drawing box and default drawing size. */
export const SVG_THUMBNAIL = { size: 256, background: '#fdf8f4', box: 216, defaultSize: 512 } as const;

export const SVG_LOAD_FAILED = 'Could not load SVG preview';
export const SVG_RENDER_FAILED = 'SVG canvas render failed';

const FIRST_SVG_TAG = /<svg\b[^>]*>/i;

/** True when the text, trimmed, begins with "<". */
export function looksLikeSvg(text: string): boolean {
  return text.trim().startsWith('<');
}

/**
 * The drawing as sanitised inline SVG: script elements, event-handler
 * attributes and script URLs removed (the sanitiser's SVG profile). In the
 * first svg start tag the first double-quoted width becomes "100%" and the
 * first double-quoted height "auto".
 */
export function inlineSvgMarkup(text: string): string {
  const sized = text.replace(FIRST_SVG_TAG, (tag) =>
    tag.replace(/(\s)width="[^"]*"/, '$1width="100%"').replace(/(\s)height="[^"]*"/, '$1height="auto"'),
  );
  return DOMPurify.sanitize(sized, { USE_PROFILES: { svg: true, svgFilters: true } });
}

/**
 * The text with a width and a height of 512 added to the first svg start tag
 * when its attribute text holds no "width=" (resp. "height=") at the start of
 * a word.
 */
export function withDefaultSize(text: string): string {
  return text.replace(FIRST_SVG_TAG, (tag) => {
    const attrs = tag.slice(4, -1);
    let extra = '';
    if (!/\bwidth=/.test(attrs)) extra += ` width="${SVG_THUMBNAIL.defaultSize}"`;
    if (!/\bheight=/.test(attrs)) extra += ` height="${SVG_THUMBNAIL.defaultSize}"`;
    return extra === '' ? tag : `<svg${extra}${tag.slice(4)}`;
  });
}

/** Where a drawing of natural size w by h goes on the thumbnail canvas (0 counts as 512). */
export function thumbnailPlacement(naturalWidth: number, naturalHeight: number) {
  const w = naturalWidth || SVG_THUMBNAIL.defaultSize;
  const h = naturalHeight || SVG_THUMBNAIL.defaultSize;
  const scale = Math.min(SVG_THUMBNAIL.box / w, SVG_THUMBNAIL.box / h);
  const dw = w * scale;
  const dh = h * scale;
  return { scale, x: (SVG_THUMBNAIL.size - dw) / 2, y: (SVG_THUMBNAIL.size - dh) / 2, width: dw, height: dh };
}
