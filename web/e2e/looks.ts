// What a person sees of a theme: the colours the window paints for a surface
// and for the text on it, and how well the text stands out (the contrast
// ratio of the two relative luminances, 1 to 21; 4.5 is the usual floor for
// body text). Colours are read back through a canvas, so any CSS colour
// syntax the engine computes compares as plain sRGB.
import type { App } from './harness';

export interface Look {
  background: [number, number, number];
  text: [number, number, number];
  backgroundLuminance: number;
  contrast: number;
}

function luminance([r, g, b]: [number, number, number]): number {
  const channel = (v: number) => {
    const c = v / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}

// The look of the words `words` where the page shows them: the colour of
// their text, and the background of the nearest element at or above them
// that paints one.
export async function lookOf(app: App, words: string): Promise<Look> {
  const read = await app.run<{ background: [number, number, number]; text: [number, number, number] } | null>(
    `(words) => {
      const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
      let el = null;
      for (let n = walker.nextNode(); n && !el; n = walker.nextNode()) {
        if (n.textContent.trim() === words && n.parentElement.getClientRects().length > 0) el = n.parentElement;
      }
      if (!el) return null;
      const canvas = document.createElement('canvas');
      canvas.width = canvas.height = 1;
      const g = canvas.getContext('2d', { willReadFrequently: true });
      const rgba = (css) => {
        g.clearRect(0, 0, 1, 1);
        g.fillStyle = css;
        g.fillRect(0, 0, 1, 1);
        return [...g.getImageData(0, 0, 1, 1).data];
      };
      let surface = el;
      while (surface && rgba(getComputedStyle(surface).backgroundColor)[3] === 0) surface = surface.parentElement;
      const background = surface ? rgba(getComputedStyle(surface).backgroundColor) : [255, 255, 255, 255];
      return { background: background.slice(0, 3), text: rgba(getComputedStyle(el).color).slice(0, 3) };
    }`,
    words,
  );
  if (!read) throw new Error(`the page shows no "${words}"`);
  const backgroundLuminance = luminance(read.background);
  const textLuminance = luminance(read.text);
  const [light, dark] =
    backgroundLuminance > textLuminance ? [backgroundLuminance, textLuminance] : [textLuminance, backgroundLuminance];
  return { ...read, backgroundLuminance, contrast: (light + 0.05) / (dark + 0.05) };
}
