// Small meshes built in memory for the geometry tests.

export type Vec3 = [number, number, number];
export type Triangle = [Vec3, Vec3, Vec3];

/** The 12 outward-wound triangles of an axis-aligned cube of side `s` at the origin corner. */
export function cubeTriangles(s: number): Triangle[] {
  const p = (x: number, y: number, z: number): Vec3 => [x * s, y * s, z * s];
  const quads: Array<[Vec3, Vec3, Vec3, Vec3]> = [
    [p(0, 0, 0), p(0, 1, 0), p(1, 1, 0), p(1, 0, 0)], // bottom
    [p(0, 0, 1), p(1, 0, 1), p(1, 1, 1), p(0, 1, 1)], // top
    [p(0, 0, 0), p(1, 0, 0), p(1, 0, 1), p(0, 0, 1)], // front
    [p(0, 1, 0), p(0, 1, 1), p(1, 1, 1), p(1, 1, 0)], // back
    [p(0, 0, 0), p(0, 0, 1), p(0, 1, 1), p(0, 1, 0)], // left
    [p(1, 0, 0), p(1, 1, 0), p(1, 1, 1), p(1, 0, 1)], // right
  ];
  return quads.flatMap(([a, b, c, d]): Triangle[] => [[a, b, c], [a, c, d]]);
}

/** A binary STL of the triangles; `header` fills the start of the 80-byte header. */
export function binaryStl(triangles: readonly Triangle[], header = 'binary'): Uint8Array {
  const out = new Uint8Array(84 + 50 * triangles.length);
  out.set(new TextEncoder().encode(header).subarray(0, 80));
  const view = new DataView(out.buffer);
  view.setUint32(80, triangles.length, true);
  triangles.forEach((tri, r) => {
    let at = 84 + 50 * r + 12;
    for (const v of tri) for (const c of v) { view.setFloat32(at, c, true); at += 4; }
  });
  return out;
}

/** An ASCII STL text of the triangles. */
export function asciiStl(triangles: readonly Triangle[], name = 'cube'): string {
  const facets = triangles.map(
    (t) => `  facet normal 0 0 0\n    outer loop\n${t.map((v) => `      vertex ${v.join(' ')}\n`).join('')}    endloop\n  endfacet\n`,
  );
  return `solid ${name}\n${facets.join('')}endsolid ${name}\n`;
}

/** Every triangle with its winding reversed. */
export function reversed(triangles: readonly Triangle[]): Triangle[] {
  return triangles.map(([a, b, c]): Triangle => [a, c, b]);
}
