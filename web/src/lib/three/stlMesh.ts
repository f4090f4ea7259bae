// STL files parsed off the page thread: the bytes go to a worker (transferred,
// not copied), which runs the 3D engine's STL parser and the estimate's volume
// on them and sends the geometry's arrays back (transferred too). The 3D
// preview, the page-side thumbnail and the print estimate of one file share
// one read and one parse while it is under way. Where the page has no workers
// (unit tests in jsdom) the same parse runs in the page.

import { BufferAttribute, BufferGeometry } from 'three';
import { askOnce } from '@/lib/async/oneShotWorker';
import { sharedInFlight } from '@/lib/async/sharedInFlight';
import { readWholeFile } from '@/lib/native/readFile';
import { parseStl, type StlMesh } from './stlParse';

export type { StlMesh } from './stlParse';

function parseInWorker(bytes: ArrayBuffer): Promise<StlMesh> {
  const worker = new Worker(new URL('./stlWorker.ts', import.meta.url), { type: 'module' });
  return askOnce(worker, bytes, [bytes], 'STL parse failed');
}

async function readAndParse(path: string): Promise<StlMesh> {
  const bytes = await readWholeFile(path);
  return typeof Worker === 'undefined' ? parseStl(bytes) : parseInWorker(bytes);
}

/** The parsed STL file at `path`, sharing a read and parse under way. */
export const loadStlMesh: (path: string) => Promise<StlMesh> = sharedInFlight(readAndParse);

export function stlGeometry(mesh: StlMesh): BufferGeometry {
  const geometry = new BufferGeometry();
  for (const [name, a] of Object.entries(mesh.attributes)) {
    geometry.setAttribute(name, new BufferAttribute(a.array, a.itemSize));
  }
  for (const g of mesh.groups) geometry.addGroup(g.start, g.count, g.materialIndex);
  const flags = geometry as BufferGeometry & { hasColors?: boolean; alpha?: number };
  if (mesh.hasColors) {
    flags.hasColors = true;
    flags.alpha = mesh.alpha;
  }
  return geometry;
}
