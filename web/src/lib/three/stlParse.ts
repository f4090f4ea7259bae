// One STL parse as plain data, for the worker and for pages without workers:
// the 3D engine's STL parser gives the geometry's arrays, and the estimate's
// volume rules measure the same bytes.

import { STLLoader } from 'three/examples/jsm/loaders/STLLoader.js';
import { measureStl, STL_NO_TRIANGLES } from '@/lib/geometry/volume';

export interface StlMesh {
  /** Position, normal and (for coloured files) colour arrays by attribute name. */
  attributes: Record<string, { array: Float32Array; itemSize: number }>;
  groups: Array<{ start: number; count: number; materialIndex?: number }>;
  hasColors: boolean;
  alpha: number;
  /** The print estimate's volume of the file, in cubic model units. */
  volume: number;
}

/**
 * Parses the bytes; throws "The STL file holds no triangles" for a file with
 * nothing to draw (an empty file or a header only), else what the parser
 * throws. Leaves the bytes as they are.
 */
export function parseStl(bytes: ArrayBuffer): StlMesh {
  const { volume, triangles } = measureStl(bytes);
  if (triangles === 0) throw new Error(STL_NO_TRIANGLES);
  const geometry = new STLLoader().parse(bytes);
  const attributes: StlMesh['attributes'] = {};
  for (const [name, attribute] of Object.entries(geometry.attributes)) {
    attributes[name] = { array: attribute.array as Float32Array, itemSize: attribute.itemSize };
  }
  const flags = geometry as typeof geometry & { hasColors?: boolean; alpha?: number };
  return {
    attributes,
    groups: geometry.groups.map((g) => ({ start: g.start, count: g.count, materialIndex: g.materialIndex })),
    hasColors: flags.hasColors === true,
    alpha: flags.alpha ?? 1,
    volume,
  };
}

/** The arrays to transfer along with `mesh`. */
export function meshTransfers(mesh: StlMesh): ArrayBuffer[] {
  return Object.values(mesh.attributes).map((a) => a.array.buffer as ArrayBuffer);
}
