// Small meshes built in memory for the geometry tests (and the end-to-end ones).

import { strToU8, zipSync } from 'three/examples/jsm/libs/fflate.module.js';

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
  return quads.flatMap(([a, b, c, d]): Triangle[] => [
    [a, b, c],
    [a, c, d],
  ]);
}

/** A binary STL of the triangles; `header` fills the start of the 80-byte header. */
export function binaryStl(triangles: readonly Triangle[], header = 'binary'): Uint8Array {
  const out = new Uint8Array(84 + 50 * triangles.length);
  out.set(new TextEncoder().encode(header).subarray(0, 80));
  const view = new DataView(out.buffer);
  view.setUint32(80, triangles.length, true);
  triangles.forEach((tri, r) => {
    let at = 84 + 50 * r + 12;
    for (const v of tri)
      for (const c of v) {
        view.setFloat32(at, c, true);
        at += 4;
      }
  });
  return out;
}

/** An ASCII STL text of the triangles. */
export function asciiStl(triangles: readonly Triangle[], name = 'cube'): string {
  const facets = triangles.map(
    (t) =>
      `  facet normal 0 0 0\n    outer loop\n${t.map((v) => `      vertex ${v.join(' ')}\n`).join('')}    endloop\n  endfacet\n`,
  );
  return `solid ${name}\n${facets.join('')}endsolid ${name}\n`;
}

/** Every triangle with its winding reversed. */
export function reversed(triangles: readonly Triangle[]): Triangle[] {
  return triangles.map(([a, b, c]): Triangle => [a, c, b]);
}

/**
 * A 3MF package (millimetres) holding one object of `vertices` and
 * `triangles` (indices into the vertices), with the relationship that
 * points the loader at it.
 */
export function threeMfPackage(vertices: readonly Vec3[], triangles: readonly Vec3[]): Uint8Array {
  const v = vertices.map(([x, y, z]) => `<vertex x="${x}" y="${y}" z="${z}"/>`).join('');
  const t = triangles.map(([a, b, c]) => `<triangle v1="${a}" v2="${b}" v3="${c}"/>`).join('');
  const model = `<?xml version="1.0" encoding="UTF-8"?>
<model unit="millimeter" xmlns="http://schemas.microsoft.com/3dmanufacturing/core/2015/02">
 <resources><object id="1" type="model"><mesh>
  <vertices>${v}</vertices>
  <triangles>${t}</triangles>
 </mesh></object></resources>
 <build><item objectid="1"/></build>
</model>`;
  const rels = `<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
 <Relationship Target="/3D/3dmodel.model" Id="rel0" Type="http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel"/>
</Relationships>`;
  return zipSync({ '_rels/.rels': strToU8(rels), '3D/3dmodel.model': strToU8(model) });
}
