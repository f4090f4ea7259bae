import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { asciiStl, binaryStl, cubeTriangles, reversed } from './meshFixtures';
import {
  asciiStlVolume,
  binaryStlVolume,
  measureStl,
  modelStlVolume,
  objVolume,
  STL_NO_TRIANGLES,
  stlVolume,
} from './volume';

const TESTDATA = process.env.KELVANE_TESTDATA ?? resolve(__dirname, '../../../../../shared/testdata');

describe('stlVolume on binary STL', () => {
  it('measures a 100 mm cube of 12 triangles and 684 bytes', () => {
    const stl = binaryStl(cubeTriangles(100));
    expect(stl.byteLength).toBe(684);
    expect(stlVolume(stl)).toBeCloseTo(1_000_000, 6);
  });

  it('gives the same volume for the reversed winding', () => {
    const tris = cubeTriangles(20);
    expect(stlVolume(binaryStl(reversed(tris)))).toBeCloseTo(stlVolume(binaryStl(tris)), 9);
    expect(stlVolume(binaryStl(tris))).toBeCloseTo(8000, 6);
  });

  it('takes an exact-size file whose header begins with "solid" as binary', () => {
    const stl = binaryStl(cubeTriangles(10), 'solid trap');
    expect(stlVolume(stl)).toBeCloseTo(1000, 6);
  });

  it('takes the same file with one extra byte for ASCII text without vertices', () => {
    const stl = binaryStl(cubeTriangles(10), 'solid trap');
    const longer = new Uint8Array(stl.byteLength + 1);
    longer.set(stl);
    expect(stlVolume(longer)).toBe(0);
  });

  it('counts only the whole triangles of a file cut short in its last one', () => {
    const tris = cubeTriangles(10);
    const whole = binaryStl(tris);
    const cut = whole.subarray(0, whole.byteLength - 20); // last record loses its third vertex
    expect(binaryStlVolume(cut, 12)).toBeCloseTo(binaryStlVolume(binaryStl(tris.slice(0, 11)), 11), 9);
    expect(stlVolume(cut)).toBeCloseTo(binaryStlVolume(binaryStl(tris.slice(0, 11)), 11), 9);
  });

  it('reads the floats of a view that does not start at the buffer start', () => {
    const stl = binaryStl(cubeTriangles(10));
    const padded = new Uint8Array(stl.byteLength + 3);
    padded.set(stl, 3);
    expect(stlVolume(padded.subarray(3))).toBeCloseTo(1000, 6);
  });

  const zeroCases: Array<{ name: string; bytes: () => Uint8Array }> = [
    { name: '83 bytes', bytes: () => new Uint8Array(83) },
    { name: 'a count of 0 in a non-ASCII file', bytes: () => new Uint8Array(200).fill(7, 84) },
    {
      name: 'a count of 10,000,000 in a non-ASCII file',
      bytes: () => {
        const b = new Uint8Array(300);
        new DataView(b.buffer).setUint32(80, 10_000_000, true);
        return b;
      },
    },
    {
      name: 'NaN coordinates',
      bytes: () =>
        binaryStl([
          [
            [NaN, 0, 0],
            [1, 0, 0],
            [0, 1, 1],
          ],
        ]),
    },
  ];
  it.each(zeroCases)('measures $name as 0', ({ bytes }) => {
    expect(stlVolume(bytes())).toBe(0);
  });
});

describe('measureStl and modelStlVolume', () => {
  const header = (count: number) => {
    const b = new Uint8Array(84);
    new DataView(b.buffer).setUint32(80, count, true);
    return b;
  };
  const text = (t: string) => new TextEncoder().encode(t);
  const empty: Array<{ name: string; bytes: Uint8Array }> = [
    { name: '0 bytes', bytes: new Uint8Array(0) },
    { name: '83 bytes', bytes: new Uint8Array(83) },
    { name: 'a header with a count of 0', bytes: header(0) },
    { name: 'a header announcing triangles that are missing', bytes: header(3) },
    { name: 'an ASCII solid without facets', bytes: text('solid empty\nendsolid empty\n') },
  ];
  it.each(empty)('counts no triangle in $name, which is no model', ({ bytes }) => {
    expect(measureStl(bytes)).toEqual({ volume: 0, triangles: 0 });
    expect(() => modelStlVolume(bytes)).toThrow(STL_NO_TRIANGLES);
  });

  const meshes: Array<{ name: string; bytes: Uint8Array; triangles: number; volume: number }> = [
    { name: 'a binary cube', bytes: binaryStl(cubeTriangles(10)), triangles: 12, volume: 1000 },
    { name: 'an ASCII cube', bytes: text(asciiStl(cubeTriangles(10))), triangles: 12, volume: 1000 },
    {
      name: 'one flat triangle',
      bytes: binaryStl([
        [
          [0, 0, 0],
          [1, 0, 0],
          [0, 1, 0],
        ],
      ]),
      triangles: 1,
      volume: 0,
    },
  ];
  it.each(meshes)('measures $name', ({ bytes, triangles, volume }) => {
    expect(measureStl(bytes).triangles).toBe(triangles);
    expect(modelStlVolume(bytes)).toBeCloseTo(volume, 6);
  });
});

describe('ASCII STL', () => {
  const cube = asciiStl(cubeTriangles(10));
  const cases: Array<{ name: string; text: string }> = [
    { name: 'plain', text: cube },
    { name: 'leading blank lines', text: `\n\n   \r\n${cube}` },
    { name: 'capital first word and keywords', text: cube.toUpperCase() },
    { name: 'CRLF line ends', text: cube.replace(/\n/g, '\r\n') },
    { name: 'exponents and signs', text: cube.replace(/vertex 10 /g, 'vertex +1.0e1 ') },
  ];
  it.each(cases)('is recognised and measured with $name', ({ text }) => {
    expect(stlVolume(new TextEncoder().encode(text))).toBeCloseTo(1000, 6);
  });

  it('drops a last incomplete group of vertices', () => {
    const text = asciiStl(cubeTriangles(10)) + 'vertex 5 5 5\nvertex 9 9 9\n';
    expect(asciiStlVolume(text)).toBeCloseTo(1000, 6);
  });
});

describe('objVolume', () => {
  const cubeV = 'v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n';
  const quads = 'f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 4 8 7 3\nf 1 5 8 4\nf 2 3 7 6\n';
  const cases: Array<{ name: string; text: string; volume: number }> = [
    { name: 'quad faces fanned into triangles', text: cubeV + quads, volume: 1 },
    { name: 'fields written with slashes', text: cubeV + quads.replace(/(\d+)/g, '$1/$1/$1'), volume: 1 },
    { name: 'v//vn fields', text: cubeV + quads.replace(/(\d+)/g, '$1//2'), volume: 1 },
    { name: 'CRLF and indented lines', text: (cubeV + quads).replace(/\n/g, '\r\n   '), volume: 1 },
    { name: 'no faces', text: cubeV, volume: 0 },
    { name: 'negative indices skipped', text: cubeV + 'f -1 -2 -3\nf -4 -5 -6 -7\n', volume: 0 },
    { name: 'an index past the last vertex', text: cubeV + 'f 1 2 99\n', volume: 0 },
    { name: 'a "vt" or "vn" line is no vertex', text: 'vt 5 5 5\nvn 1 1 1\n' + cubeV + quads, volume: 1 },
  ];
  it.each(cases)('$name', ({ text, volume }) => {
    expect(objVolume(text)).toBeCloseTo(volume, 9);
  });

  it('counts a quad 1 2 3 4 as the triangles (1 2 3) and (1 3 4)', () => {
    // Tetrahedron-like fan whose result differs from the other diagonal.
    const text = 'v 0 0 0\nv 2 0 0\nv 2 2 1\nv 0 2 0\nv 0 0 3\nf 1 2 3 4\nf 5 1 2\n';
    const fan = 'v 0 0 0\nv 2 0 0\nv 2 2 1\nv 0 2 0\nv 0 0 3\nf 1 2 3\nf 1 3 4\nf 5 1 2\n';
    expect(objVolume(text)).toBeCloseTo(objVolume(fan), 12);
    const otherDiagonal = 'v 0 0 0\nv 2 0 0\nv 2 2 1\nv 0 2 0\nv 0 0 3\nf 1 2 4\nf 2 3 4\nf 5 1 2\n';
    expect(objVolume(text)).not.toBeCloseTo(objVolume(otherDiagonal), 6);
  });

  it('gives the same volume for the reversed winding', () => {
    const rev = quads
      .split('\n')
      .filter(Boolean)
      .map((l) => 'f ' + l.slice(2).split(' ').reverse().join(' '))
      .join('\n');
    expect(objVolume(cubeV + rev)).toBeCloseTo(1, 9);
  });
});

interface ExpectedMesh {
  format: string;
  expected_volume?: number | null;
}

describe('the mesh corpus', () => {
  const expected = JSON.parse(readFileSync(join(TESTDATA, 'meshes/EXPECTED.json'), 'utf8')).files as Record<
    string,
    ExpectedMesh
  >;
  // Files whose reference volume needs more than the OBJ rule reads: relative
  // (negative) indices, which the rule skips, and "\" line continuations with
  // non-convex polygons, which the fan does not triangulate as the reference does.
  const skippedByRule = new Set(['obj/trimesh/negative_indices.obj', 'obj/trimesh/wallhole.obj']);
  const closed = Object.entries(expected).filter(
    ([file, e]) => typeof e.expected_volume === 'number' && !skippedByRule.has(file),
  );

  it.each(closed)('%s has its known volume', (file, e) => {
    const bytes = readFileSync(join(TESTDATA, 'meshes', file));
    const v = e.format === 'obj' ? objVolume(bytes.toString('utf8')) : stlVolume(bytes);
    expect(v / e.expected_volume!).toBeCloseTo(1, 5);
  });

  it('measures the negative-index OBJ as 0', () => {
    expect(objVolume(readFileSync(join(TESTDATA, 'meshes/obj/trimesh/negative_indices.obj'), 'utf8'))).toBe(0);
  });

  it('answers a non-negative finite number for every file', () => {
    const walk = (dir: string): string[] =>
      readdirSync(dir).flatMap((n) => {
        const p = join(dir, n);
        return statSync(p).isDirectory() ? walk(p) : [p];
      });
    for (const p of walk(join(TESTDATA, 'meshes'))) {
      const lower = p.toLowerCase();
      if (!lower.endsWith('.stl') && !lower.endsWith('.obj')) continue;
      const bytes = readFileSync(p);
      const v = lower.endsWith('.obj') ? objVolume(bytes.toString('utf8')) : stlVolume(bytes);
      expect(Number.isFinite(v) && v >= 0, p).toBe(true);
    }
  });
});
