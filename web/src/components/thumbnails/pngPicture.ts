// Turns the pixels read back from a WebGL drawing buffer into a PNG data URL.
// The canvas's own toDataURL would encode on the page's thread; this runs in
// the encoder worker (pngWorker.ts), its compression and Base64 in the
// engine's streams and file reader.
//
// The buffer holds colour premultiplied by alpha, bottom row first; the
// picture gets straight alpha, top row first, as toDataURL would give it.

import { blobDataUrl } from './blobDataUrl';

/** Rows of a picture as read from the drawing buffer. */
export interface ReadPixels {
  width: number;
  height: number;
  /** RGBA, premultiplied, bottom row first. */
  data: Uint8Array;
}

const SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
/** PNG row filter "Up": each byte minus the one above it. */
const FILTER_UP = 2;

let crcTable: Uint32Array | null = null;
function crc32(bytes: Uint8Array): number {
  if (crcTable === null) {
    crcTable = new Uint32Array(256);
    for (let n = 0; n < 256; n++) {
      let c = n;
      for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      crcTable[n] = c >>> 0;
    }
  }
  let c = 0xffffffff;
  for (let i = 0; i < bytes.length; i++) c = crcTable[(c ^ bytes[i]!) & 0xff]! ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type: string, body: Uint8Array): Uint8Array {
  const out = new Uint8Array(12 + body.length);
  const view = new DataView(out.buffer);
  view.setUint32(0, body.length);
  for (let i = 0; i < 4; i++) out[4 + i] = type.charCodeAt(i);
  out.set(body, 8);
  view.setUint32(8 + body.length, crc32(out.subarray(4, 8 + body.length)));
  return out;
}

/** The PNG scanlines (filter byte and row): straight alpha, top row first, in one pass. */
export function pngRows({ width, height, data }: ReadPixels): Uint8Array {
  const stride = width * 4;
  const rows = new Uint8Array((stride + 1) * height);
  let above = new Uint8Array(stride);
  let row = new Uint8Array(stride);
  for (let y = 0; y < height; y++) {
    const from = (height - 1 - y) * stride;
    for (let x = 0; x < stride; x += 4) {
      const a = data[from + x + 3]!;
      row[x + 3] = a;
      for (let k = 0; k < 3; k++) {
        const c = data[from + x + k]!;
        row[x + k] = a === 255 ? c : a === 0 ? 0 : Math.min(255, Math.round((c * 255) / a));
      }
    }
    const at = y * (stride + 1);
    if (y === 0) {
      rows.set(row, at + 1);
    } else {
      rows[at] = FILTER_UP;
      for (let x = 0; x < stride; x++) rows[at + 1 + x] = (row[x]! - above[x]!) & 0xff;
    }
    [above, row] = [row, above];
  }
  return rows;
}

async function deflate(bytes: Uint8Array): Promise<Uint8Array> {
  const stream = new Response(bytes as BodyInit).body!.pipeThrough(new CompressionStream('deflate'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

/** The PNG file of the pixels (8-bit RGBA). */
export async function encodePng(pixels: ReadPixels): Promise<Uint8Array> {
  const header = new Uint8Array(13);
  const view = new DataView(header.buffer);
  view.setUint32(0, pixels.width);
  view.setUint32(4, pixels.height);
  header.set([8, 6, 0, 0, 0], 8); // 8 bits, RGBA, deflate, adaptive filters, no interlace
  const parts = [
    Uint8Array.from(SIGNATURE),
    chunk('IHDR', header),
    chunk('IDAT', await deflate(pngRows(pixels))),
    chunk('IEND', new Uint8Array(0)),
  ];
  const out = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const p of parts) {
    out.set(p, at);
    at += p.length;
  }
  return out;
}

/** The pixels as a data URL, "data:image/png;base64," and the PNG file. */
export async function pngDataUrl(pixels: ReadPixels): Promise<string> {
  return blobDataUrl(new Blob([(await encodePng(pixels)) as BlobPart], { type: 'image/png' }));
}
