import { inflateSync } from 'node:zlib';
import { describe, expect, it } from 'vitest';
import { encodePng } from './pngPicture';

/** Reads an 8-bit RGBA PNG back: size and straight-alpha pixels, top row first. */
function decode(png: Uint8Array) {
  const b = Buffer.from(png);
  expect([...b.subarray(0, 8)]).toEqual([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  const width = b.readUInt32BE(16);
  const height = b.readUInt32BE(20);
  expect([b[24], b[25]]).toEqual([8, 6]);
  const idat: Buffer[] = [];
  for (let at = 8; at < b.length;) {
    const len = b.readUInt32BE(at);
    const type = b.toString('latin1', at + 4, at + 8);
    if (type === 'IDAT') idat.push(b.subarray(at + 8, at + 8 + len));
    at += 12 + len;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * 4;
  const out = new Uint8Array(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; x++) {
      const v = raw[y * (stride + 1) + 1 + x]!;
      const up = y > 0 ? out[(y - 1) * stride + x]! : 0;
      out[y * stride + x] = filter === 2 ? (v + up) & 0xff : v;
    }
  }
  const row = (y: number) => [...out.subarray(y * stride, (y + 1) * stride)];
  return { width, height, row };
}

describe('encodePng', () => {
  it('turns a premultiplied drawing buffer, bottom row first, into a straight-alpha PNG, top row first', async () => {
    // Bottom row: opaque red, half-covered white edge (premultiplied 128 of 128).
    // Top row: fully transparent, opaque grey.
    const data = Uint8Array.from([255, 0, 0, 255, 128, 128, 128, 128, 0, 0, 0, 0, 90, 100, 110, 255]);
    const png = decode(await encodePng({ width: 2, height: 2, data }));
    expect([png.width, png.height]).toEqual([2, 2]);
    expect(png.row(0)).toEqual([0, 0, 0, 0, 90, 100, 110, 255]);
    expect(png.row(1)).toEqual([255, 0, 0, 255, 255, 255, 255, 128]);
  });

  it('encodes an 800 by 800 picture, ending in the IEND chunk with its well-known checksum', async () => {
    const data = new Uint8Array(800 * 800 * 4);
    for (let i = 0; i < data.length; i += 4) data.set((i / 4) % 800 < 400 ? [40, 80, 120, 255] : [0, 0, 0, 0], i);
    const png = await encodePng({ width: 800, height: 800, data });
    const { width, height, row } = decode(png);
    expect([width, height]).toEqual([800, 800]);
    expect(row(0).slice(0, 4)).toEqual([40, 80, 120, 255]);
    expect(row(799).slice(3200 - 4)).toEqual([0, 0, 0, 0]);
    expect([...png.subarray(-12)]).toEqual([0, 0, 0, 0, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82]);
  });
});
