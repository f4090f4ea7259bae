// Draws one model file, moved so that the centre of its bounding box lies at
// the origin. Suspends while the file loads.

import { useMemo } from 'react';
import type { Material } from 'three';
import { useLoadedModel } from '@/lib/three/loaders';
import { localBounds, modelObject } from '@/lib/three/modelObject';

export interface CentredModelProps {
  /** Lower-cased extension: stl, obj, glb, gltf or 3mf. */
  extension: string;
  /** Address of the file. */
  url: string;
  /** Material for STL meshes and for OBJ/3MF meshes without one of their own. */
  material: Material;
}

export function CentredModel({ extension, url, material }: CentredModelProps) {
  const loaded = useLoadedModel(extension, url);
  const { object, offset } = useMemo(() => {
    const obj = modelObject(loaded, extension, material);
    const box = localBounds(obj);
    const c = box.isEmpty() ? [0, 0, 0] : box.getCenter(box.min.clone()).toArray();
    return { object: obj, offset: [-c[0]!, -c[1]!, -c[2]!] as [number, number, number] };
  }, [loaded, extension, material]);
  return (
    <group position={offset}>
      <primitive object={object} />
    </group>
  );
}
