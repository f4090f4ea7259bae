// Volume of a 50 MB binary STL (one million triangles) measured in place,
// against parsing the same bytes into a mesh with the 3D engine's STL loader
// and summing over its position buffer. Run: bench/stl-volume.sh
import { bench, describe } from 'vitest';
import { STLLoader } from 'three/examples/jsm/loaders/STLLoader.js';
import { binaryStlVolume, stlVolume } from './volume';

const TRIANGLES = 1_000_000;

function bigStl(): Uint8Array {
  const out = new Uint8Array(84 + 50 * TRIANGLES);
  const view = new DataView(out.buffer);
  view.setUint32(80, TRIANGLES, true);
  let seed = 1;
  const rand = () => ((seed = (seed * 1103515245 + 12345) >>> 0) / 2 ** 32) * 100;
  for (let r = 0; r < TRIANGLES; r++) {
    let at = 84 + 50 * r + 12;
    for (let k = 0; k < 9; k++, at += 4) view.setFloat32(at, rand(), true);
  }
  return out;
}

const stl = bigStl();

function loaderVolume(bytes: Uint8Array): number {
  const geometry = new STLLoader().parse(bytes.slice().buffer);
  const p = geometry.getAttribute('position').array as Float32Array;
  let sum = 0;
  for (let i = 0; i < p.length; i += 9) {
    sum +=
      p[i]! * (p[i + 4]! * p[i + 8]! - p[i + 5]! * p[i + 7]!) -
      p[i + 1]! * (p[i + 3]! * p[i + 8]! - p[i + 5]! * p[i + 6]!) +
      p[i + 2]! * (p[i + 3]! * p[i + 7]! - p[i + 4]! * p[i + 6]!);
  }
  return Math.abs(sum) / 6;
}

describe(`binary STL, ${(stl.byteLength / 1e6).toFixed(1)} MB, ${TRIANGLES} triangles`, () => {
  bench(
    'stlVolume (floats read in place)',
    () => {
      stlVolume(stl);
    },
    { iterations: 10, warmupIterations: 2 },
  );
  bench(
    'binaryStlVolume',
    () => {
      binaryStlVolume(stl, TRIANGLES);
    },
    { iterations: 10, warmupIterations: 2 },
  );
  bench(
    'reference: STLLoader.parse + sum over positions',
    () => {
      loaderVolume(stl);
    },
    { iterations: 5, warmupIterations: 1 },
  );
});
