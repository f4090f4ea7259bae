import { afterEach, describe, expect, it, vi } from 'vitest';
import { rasterizeSvgThumbnail } from './rasterizeSvgThumbnail';
import { thumbnailPlacement, withDefaultSize } from './svgText';

describe('withDefaultSize', () => {
  const cases: Array<[string, string, string]> = [
    [
      'no size',
      '<svg viewBox="0 0 10 10"><rect/></svg>',
      '<svg width="512" height="512" viewBox="0 0 10 10"><rect/></svg>',
    ],
    ['a width only', '<svg width="20" viewBox="0 0 10 10"/>', '<svg height="512" width="20" viewBox="0 0 10 10"/>'],
    ['both', '<svg width="20" height="10">', '<svg width="20" height="10">'],
    [
      'only the first svg tag',
      '<?xml?><svg><svg></svg></svg>',
      '<?xml?><svg width="512" height="512"><svg></svg></svg>',
    ],
  ];
  it.each(cases)('%s', (_name, input, want) => {
    expect(withDefaultSize(input)).toBe(want);
  });
});

describe('thumbnailPlacement', () => {
  it('draws a 512 by 512 drawing at scale 0.421875 inside the 20-pixel margin', () => {
    expect(thumbnailPlacement(512, 512)).toEqual({ scale: 0.421875, x: 20, y: 20, width: 216, height: 216 });
  });
  it('enlarges small drawings and centres the short side', () => {
    const p = thumbnailPlacement(54, 27);
    expect(p.scale).toBe(4);
    expect(p).toMatchObject({ x: 20, y: 74, width: 216, height: 108 });
  });
  it('counts a natural size of 0 as 512', () => {
    expect(thumbnailPlacement(0, 0).scale).toBe(0.421875);
  });
});

describe('rasterizeSvgThumbnail', () => {
  afterEach(() => vi.unstubAllGlobals());

  function stubCanvas() {
    const calls: unknown[][] = [];
    const ctx = {
      fillRect: (...a: unknown[]) => calls.push(['fillRect', ctx.fillStyle, ...a]),
      drawImage: (...a: unknown[]) => calls.push(['drawImage', ...a.slice(1)]),
      fillStyle: '',
    };
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(ctx as never);
    vi.spyOn(HTMLCanvasElement.prototype, 'toDataURL').mockReturnValue('data:image/png;base64,PNG');
    return calls;
  }

  function stubImage(outcome: 'load' | 'error', natural = { w: 0, h: 0 }) {
    const blobs: Blob[] = [];
    const revoked: string[] = [];
    vi.stubGlobal(
      'URL',
      Object.assign(URL, {
        createObjectURL: (b: Blob) => {
          blobs.push(b);
          return 'blob:1';
        },
        revokeObjectURL: (u: string) => revoked.push(u),
      }),
    );
    class FakeImage {
      onload: (() => void) | null = null;
      onerror: (() => void) | null = null;
      naturalWidth = natural.w;
      naturalHeight = natural.h;
      set src(_v: string) {
        queueMicrotask(() => (outcome === 'load' ? this.onload?.() : this.onerror?.()));
      }
    }
    vi.stubGlobal('Image', FakeImage);
    return { blobs, revoked };
  }

  it('fills the canvas, draws a drawing without size at 512 by 512 scaled into 216 and answers a PNG data URL', async () => {
    const calls = stubCanvas();
    const { blobs, revoked } = stubImage('load', { w: 512, h: 512 });
    await expect(rasterizeSvgThumbnail('<svg viewBox="0 0 1 1"/>')).resolves.toBe('data:image/png;base64,PNG');
    expect(calls).toEqual([
      ['fillRect', '#fdf8f4', 0, 0, 256, 256],
      ['drawImage', 20, 20, 216, 216],
    ]);
    expect(blobs[0]!.type).toBe('image/svg+xml;charset=utf-8');
    expect(await blobs[0]!.text()).toContain('width="512" height="512"');
    expect(revoked).toEqual(['blob:1']);
  });

  it('fails with "SVG canvas render failed" and releases the URL when the picture does not load', async () => {
    stubCanvas();
    const { revoked } = stubImage('error');
    await expect(rasterizeSvgThumbnail('<svg/>')).rejects.toThrow('SVG canvas render failed');
    expect(revoked).toEqual(['blob:1']);
  });
});
