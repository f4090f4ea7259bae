// Turns a loaded model into the object a scene draws, without touching the
// shared cached result: an STL geometry becomes a new mesh with the scene's
// material; object trees are deep-copied, and for OBJ and 3MF every mesh
// without a material, or with the engine's unlit basic material, gets the
// scene's material. glTF scenes keep their own materials.

import { Box3, Matrix4, Mesh, MeshBasicMaterial, type Material, type Object3D } from 'three';
import { STL_NO_TRIANGLES } from '@/lib/geometry/volume';
import type { LoadedModel } from './loaders';

/**
 * Fails with "The STL file holds no triangles" for an STL geometry without a
 * triangle (a header and nothing after it), which would draw nothing and
 * never be framed.
 */
export function assertDrawable(loaded: LoadedModel): LoadedModel {
  if (loaded.kind === 'geometry' && (loaded.geometry.getAttribute('position')?.count ?? 0) < 3) {
    throw new Error(STL_NO_TRIANGLES);
  }
  return loaded;
}

function needsDefault(m: Material | null | undefined): boolean {
  return m == null || m instanceof MeshBasicMaterial;
}

/** The object to draw for `loaded` of the given lower-cased extension. */
export function modelObject(loaded: LoadedModel, extension: string, material: Material): Object3D {
  if (loaded.kind === 'geometry') return new Mesh(loaded.geometry, material);
  const copy = loaded.object.clone(true);
  if (extension === 'obj' || extension === '3mf') {
    copy.traverse((o) => {
      if (!(o instanceof Mesh)) return;
      const mesh = o as Mesh;
      if (Array.isArray(mesh.material)) {
        mesh.material = mesh.material.map((m) => (needsDefault(m) ? material : m));
      } else if (needsDefault(mesh.material as Material | undefined)) {
        mesh.material = material;
      }
    });
  }
  return copy;
}

/**
 * Bounding box of `object` in its parent's coordinates, measured on the
 * geometry's own points (not on cached boxes), for centring.
 */
export function localBounds(object: Object3D): Box3 {
  object.updateMatrix();
  object.updateMatrixWorld(true);
  const toParent = new Matrix4().copy(object.matrixWorld).invert().multiply(object.matrix);
  const box = new Box3();
  const part = new Box3();
  const m = new Matrix4();
  object.traverse((o) => {
    const mesh = o as Mesh;
    const position = mesh.isMesh ? mesh.geometry?.getAttribute('position') : undefined;
    if (!position) return;
    part.setFromBufferAttribute(position as never);
    if (part.isEmpty()) return;
    m.multiplyMatrices(toParent, mesh.matrixWorld);
    box.union(part.applyMatrix4(m));
  });
  return box;
}
