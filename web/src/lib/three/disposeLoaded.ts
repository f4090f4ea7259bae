// Frees what a 3D loader made, for the page's loaded-file cache and for the
// thumbnail worker, which drop a loaded file when nothing draws it any more.

import type { BufferGeometry, Material, Object3D, Texture } from 'three';

/** Frees the GPU side of everything a loader made: geometries, materials and their textures. */
export function disposeLoaded(value: unknown): void {
  if (value === null || typeof value !== 'object') return;
  const v = value as { isBufferGeometry?: boolean; isObject3D?: boolean; scenes?: Object3D[] };
  if (v.isBufferGeometry) {
    (value as BufferGeometry).dispose();
    return;
  }
  // An object tree (OBJ, 3MF), or a glTF result with its scenes.
  const roots = v.isObject3D ? [value as Object3D] : (v.scenes ?? []);
  for (const root of roots) {
    root.traverse((o) => {
      const mesh = o as Object3D & { geometry?: BufferGeometry; material?: Material | Material[] };
      mesh.geometry?.dispose();
      const materials = Array.isArray(mesh.material) ? mesh.material : mesh.material ? [mesh.material] : [];
      for (const m of materials) disposeMaterial(m);
    });
  }
}

function disposeMaterial(material: Material): void {
  for (const value of Object.values(material)) {
    const texture = value as Texture | null;
    if (texture?.isTexture) {
      texture.dispose();
      const image = texture.source?.data as { close?: () => void } | undefined;
      image?.close?.();
    }
  }
  material.dispose();
}
