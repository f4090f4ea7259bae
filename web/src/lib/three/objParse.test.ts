import { describe, expect, it } from 'vitest';
import type { BufferGeometry, Material, Mesh } from 'three';
import { OBJLoader } from 'three/examples/jsm/loaders/OBJLoader.js';
import { objGroup, objTransfers, parseObj } from './objParse';

const bytes = (text: string) => new TextEncoder().encode(text).buffer as ArrayBuffer;

const square = ['v 0 0 0', 'v 1 0 0', 'v 1 1 0', 'v 0 1 0'];
const files: Array<[string, string]> = [
  ['a mesh without materials', [...square, 'f 1 2 3', 'f 1 3 4'].join('\n')],
  ['two objects, one with a line', [...square, 'o Plate', 'f 1 2 3', 'o Edge', 'l 1 2 3'].join('\n')],
  ['points', [...square, 'p 1 2 3 4'].join('\n')],
  [
    'one mesh in two materials, with normals and flat shading',
    [...square, 'vn 0 0 1', 's off', 'usemtl red', 'f 1//1 2//1 3//1', 'usemtl blue', 'f 1//1 3//1 4//1'].join('\n'),
  ],
];

/** What a drawn OBJ group is made of, as plain data. */
function shape(group: ReturnType<typeof objGroup>) {
  return group.children.map((child) => {
    const drawn = child as Mesh;
    const geometry = drawn.geometry as BufferGeometry;
    const materials = (Array.isArray(drawn.material) ? drawn.material : [drawn.material]) as Material[];
    return {
      type: child.type,
      name: child.name,
      attributes: Object.fromEntries(
        Object.entries(geometry.attributes).map(([k, a]) => [k, [...(a.array as Float32Array)]]),
      ),
      groups: geometry.groups,
      materials: materials.map((m) => ({
        type: m.type,
        name: m.name,
        flat: (m as Material & { flatShading?: boolean }).flatShading,
      })),
    };
  });
}

describe('the OBJ parse off the page', () => {
  it.each(files)('rebuilds %s as the parser made it', (_name, text) => {
    const parts = structuredClone(parseObj(bytes(text)));
    expect(shape(objGroup(parts))).toEqual(shape(new OBJLoader().parse(text)));
  });

  it('transfers every array once', () => {
    const parts = parseObj(bytes(files[3]![1]));
    const transfers = objTransfers(parts);
    expect(transfers.length).toBeGreaterThan(1);
    expect(new Set(transfers).size).toBe(transfers.length);
  });
});
