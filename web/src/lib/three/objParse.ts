// One OBJ parse as plain data, for the worker and for pages without workers:
// the 3D engine's OBJ parser gives a group of meshes, lines and points, sent
// as their geometry's arrays and their materials in the engine's JSON form,
// and rebuilt on the page as the parser made them.

import {
  BufferAttribute,
  BufferGeometry,
  Group,
  LineSegments,
  MaterialLoader,
  Mesh,
  Points,
  type Material,
  type Object3D,
  type TypedArray,
} from 'three';
import { OBJLoader } from 'three/examples/jsm/loaders/OBJLoader.js';

/** One child of the parsed group. */
export interface ObjPart {
  kind: 'mesh' | 'lines' | 'points';
  name: string;
  attributes: Record<string, { array: TypedArray; itemSize: number; normalized: boolean }>;
  groups: Array<{ start: number; count: number; materialIndex?: number }>;
  /** The materials in the engine's JSON form; more than one only with `multi`. */
  materials: unknown[];
  multi: boolean;
}

const kindOf = (o: Object3D): ObjPart['kind'] =>
  (o as LineSegments).isLineSegments ? 'lines' : (o as Points).isPoints ? 'points' : 'mesh';

/** Parses the file's text (UTF-8); throws what the parser throws. */
export function parseObj(bytes: ArrayBuffer): ObjPart[] {
  const group = new OBJLoader().parse(new TextDecoder().decode(bytes));
  return group.children.map((child) => {
    const drawn = child as Mesh;
    const attributes: ObjPart['attributes'] = {};
    for (const [name, a] of Object.entries(drawn.geometry.attributes)) {
      const attribute = a as BufferAttribute;
      attributes[name] = { array: attribute.array, itemSize: attribute.itemSize, normalized: attribute.normalized };
    }
    const materials = Array.isArray(drawn.material) ? drawn.material : [drawn.material];
    return {
      kind: kindOf(child),
      name: child.name,
      attributes,
      groups: drawn.geometry.groups.map((g) => ({ start: g.start, count: g.count, materialIndex: g.materialIndex })),
      materials: materials.map((m: Material) => m.toJSON()),
      multi: Array.isArray(drawn.material),
    };
  });
}

/** The arrays to transfer along with `parts`. */
export function objTransfers(parts: ObjPart[]): ArrayBuffer[] {
  return parts.flatMap((p) => Object.values(p.attributes).map((a) => a.array.buffer as ArrayBuffer));
}

/** The group the OBJ parser made, from its parts. */
export function objGroup(parts: ObjPart[]): Group {
  const group = new Group();
  const loader = new MaterialLoader();
  for (const part of parts) {
    const geometry = new BufferGeometry();
    for (const [name, a] of Object.entries(part.attributes)) {
      geometry.setAttribute(name, new BufferAttribute(a.array, a.itemSize, a.normalized));
    }
    for (const g of part.groups) geometry.addGroup(g.start, g.count, g.materialIndex);
    const materials = part.materials.map((json) => loader.parse(json as Parameters<MaterialLoader['parse']>[0]));
    const material = part.multi ? materials : materials[0]!;
    const object =
      part.kind === 'lines'
        ? new LineSegments(geometry, material)
        : part.kind === 'points'
          ? new Points(geometry, material)
          : new Mesh(geometry, material);
    object.name = part.name;
    group.add(object);
  }
  return group;
}
