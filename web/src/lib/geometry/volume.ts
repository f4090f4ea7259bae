// Enclosed volume of triangle meshes, measured straight from the stored file:
// binary and ASCII STL, and OBJ. Every triangle (a, b, c) adds the scalar
// triple product a · (b × c) to a double-precision sum; the volume is the
// absolute value of the sum over 6, so the winding order does not matter. A
// mesh that is not closed gives a number without meaning.
//
// Every volume function answers a non-negative number, 0 when nothing can be
// measured; `measureStl` also counts the triangles read, so that a caller can
// tell an empty mesh from a flat one.

/** Size of the binary STL header before the triangle count. */
export const STL_HEADER_BYTES = 80;
/** Size of one binary STL triangle record. */
export const STL_RECORD_BYTES = 50;
/** Bytes looked at to recognise an ASCII STL. */
export const STL_ASCII_PROBE_BYTES = 256;
/** Exclusive upper bound of the triangle count for the last binary guess. */
export const STL_TRIANGLE_LIMIT = 10_000_000;

function tripleProduct(
  ax: number,
  ay: number,
  az: number,
  bx: number,
  by: number,
  bz: number,
  cx: number,
  cy: number,
  cz: number,
): number {
  return ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx);
}

/** |sum| / 6, or 0 when the sum is not a finite number (NaN or infinite coordinates). */
function volumeOf(sum: number): number {
  return Number.isFinite(sum) ? Math.abs(sum) / 6 : 0;
}

function asView(bytes: ArrayBuffer | ArrayBufferView): DataView {
  if (bytes instanceof ArrayBuffer) return new DataView(bytes);
  return new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
}

/** The volume of an STL and the number of triangles it was summed over. */
export interface StlMeasure {
  volume: number;
  triangles: number;
}

const NOTHING: StlMeasure = { volume: 0, triangles: 0 };

function measureBinary(view: DataView, count: number): StlMeasure {
  const size = view.byteLength;
  let sum = 0;
  let at = STL_HEADER_BYTES + 4 + 12;
  let r = 0;
  for (; r < count; r++, at += STL_RECORD_BYTES) {
    if (at + 36 > size) break;
    sum += tripleProduct(
      view.getFloat32(at, true),
      view.getFloat32(at + 4, true),
      view.getFloat32(at + 8, true),
      view.getFloat32(at + 12, true),
      view.getFloat32(at + 16, true),
      view.getFloat32(at + 20, true),
      view.getFloat32(at + 24, true),
      view.getFloat32(at + 28, true),
      view.getFloat32(at + 32, true),
    );
  }
  return { volume: volumeOf(sum), triangles: r };
}

/**
 * Volume of a binary STL of `count` triangles. Reads the floats in place; a
 * triangle whose 36 vertex bytes do not lie wholly inside the data ends the
 * sum, so a file cut short counts only its whole triangles.
 */
export function binaryStlVolume(bytes: ArrayBuffer | ArrayBufferView, count: number): number {
  return measureBinary(asView(bytes), count).volume;
}

const VERTEX_LINE = /vertex\s+([-+.\deE]+)\s+([-+.\deE]+)\s+([-+.\deE]+)/gi;

/**
 * Volume of an ASCII STL text: every "vertex" (any case) followed by three
 * numbers, taken in threes in the order found; a last incomplete group is
 * dropped.
 */
export function asciiStlVolume(text: string): number {
  return measureAscii(text).volume;
}

function measureAscii(text: string): StlMeasure {
  let sum = 0;
  let triangles = 0;
  const v: number[] = [];
  for (const m of text.matchAll(VERTEX_LINE)) {
    v.push(parseFloat(m[1]!), parseFloat(m[2]!), parseFloat(m[3]!));
    if (v.length === 9) {
      sum += tripleProduct(v[0]!, v[1]!, v[2]!, v[3]!, v[4]!, v[5]!, v[6]!, v[7]!, v[8]!);
      triangles++;
      v.length = 0;
    }
  }
  return { volume: volumeOf(sum), triangles };
}

/**
 * Volume of an STL file's bytes, binary or ASCII. A file whose size is exactly
 * that of its triangle count is binary even when its header begins with
 * "solid"; otherwise a text beginning with "solid" (after white space, any
 * case) is ASCII; otherwise a plausible triangle count is read as binary.
 */
export function stlVolume(bytes: ArrayBuffer | ArrayBufferView): number {
  return measureStl(bytes).volume;
}

/** `stlVolume` with the number of triangles it summed (0 for a file without any). */
export function measureStl(bytes: ArrayBuffer | ArrayBufferView): StlMeasure {
  const view = asView(bytes);
  const size = view.byteLength;
  if (size < STL_HEADER_BYTES + 4) return NOTHING;
  const count = view.getUint32(STL_HEADER_BYTES, true);
  if (count > 0 && size === STL_HEADER_BYTES + 4 + STL_RECORD_BYTES * count) {
    return measureBinary(view, count);
  }
  const u8 = new Uint8Array(view.buffer, view.byteOffset, size);
  const decoder = new TextDecoder('utf-8');
  const probe = decoder.decode(u8.subarray(0, STL_ASCII_PROBE_BYTES)).trimStart().toLowerCase();
  if (probe.startsWith('solid')) return measureAscii(decoder.decode(u8));
  if (count > 0 && count < STL_TRIANGLE_LIMIT) return measureBinary(view, count);
  return NOTHING;
}

export const STL_NO_TRIANGLES = 'The STL file holds no triangles';

/**
 * The volume of an STL that holds at least one triangle; an empty file, or
 * one with a header and no triangles, is no model and fails with
 * "The STL file holds no triangles".
 */
export function modelStlVolume(bytes: ArrayBuffer | ArrayBufferView): number {
  const m = measureStl(bytes);
  if (m.triangles === 0) throw new Error(STL_NO_TRIANGLES);
  return m.volume;
}

/**
 * Volume of an OBJ text. "v" lines give vertices; "f" lines give polygons whose
 * fields are cut at the first "/" and counted from 1, fanned into triangles
 * (first, k, k + 1). A triangle naming an index below 1 in the file (relative
 * indices included) or a vertex that does not exist is skipped.
 */
export function objVolume(text: string): number {
  const xs: number[] = [];
  const ys: number[] = [];
  const zs: number[] = [];
  const faces: number[] = [];
  for (const raw of text.split('\n')) {
    const line = raw.trim();
    if (line === '') continue;
    const fields = line.split(/\s+/);
    const head = fields[0];
    if (head === 'v') {
      xs.push(parseFloat(fields[1] ?? ''));
      ys.push(parseFloat(fields[2] ?? ''));
      zs.push(parseFloat(fields[3] ?? ''));
    } else if (head === 'f') {
      const idx = fields.slice(1).map((f) => parseInt(f.split('/', 1)[0]!, 10) - 1);
      for (let k = 1; k + 1 < idx.length; k++) faces.push(idx[0]!, idx[k]!, idx[k + 1]!);
    }
  }
  const n = xs.length;
  const ok = (i: number) => Number.isInteger(i) && i >= 0 && i < n;
  let sum = 0;
  for (let t = 0; t < faces.length; t += 3) {
    const a = faces[t]!;
    const b = faces[t + 1]!;
    const c = faces[t + 2]!;
    if (!ok(a) || !ok(b) || !ok(c)) continue;
    sum += tripleProduct(xs[a]!, ys[a]!, zs[a]!, xs[b]!, ys[b]!, zs[b]!, xs[c]!, ys[c]!, zs[c]!);
  }
  return volumeOf(sum);
}
