import { Box3, Mesh, MeshStandardMaterial, type Material } from 'three';
import { describe, expect, it } from 'vitest';
import { ThreeMFLoader } from 'three/examples/jsm/loaders/3MFLoader.js';
import { binaryStl, cubeTriangles, threeMfPackage, type Triangle } from '@/lib/geometry/meshFixtures';
import { STL_NO_TRIANGLES } from '@/lib/geometry/volume';
import { drawableModel, NOTHING_TO_DRAW, type ModelSource } from './thumbnailModel';

const material = new MeshStandardMaterial();
/** The bytes in a buffer of the test's own realm, as the worker's loaders are handed them. */
function bytes(data: Uint8Array | string): ArrayBuffer {
  const from = typeof data === 'string' ? new TextEncoder().encode(data) : data;
  const buffer = new ArrayBuffer(from.length);
  new Uint8Array(buffer).set(from);
  return buffer;
}

/** The 20 mm cube moved to start at (100, 0, -50). */
const offsetCube: Triangle[] = cubeTriangles(20).map((t) => t.map(([x, y, z]) => [x + 100, y, z - 50]) as Triangle);

const objCube = ['v 100 0 -50', 'v 120 0 -50', 'v 120 20 -50', 'v 100 20 -30', 'f 1 2 3', 'f 1 3 4'].join('\n');

/** A glTF triangle from (100, 0, -50) to (120, 20, -30) with a red material of its own. */
function gltfTriangle(): string {
  const p = new Float32Array([100, 0, -50, 120, 0, -50, 120, 20, -30]);
  const data = Buffer.from(p.buffer).toString('base64');
  return JSON.stringify({
    asset: { version: '2.0' },
    scene: 0,
    scenes: [{ nodes: [0] }],
    nodes: [{ mesh: 0 }],
    meshes: [{ primitives: [{ attributes: { POSITION: 0 }, material: 0 }] }],
    materials: [{ pbrMetallicRoughness: { baseColorFactor: [1, 0, 0, 1] } }],
    buffers: [{ byteLength: 36, uri: `data:application/octet-stream;base64,${data}` }],
    bufferViews: [{ buffer: 0, byteOffset: 0, byteLength: 36 }],
    accessors: [{ bufferView: 0, componentType: 5126, count: 3, type: 'VEC3', min: [100, 0, -50], max: [120, 20, -30] }],
  });
}

/** A 3MF package holding one triangle from (100, 0, -50) to (120, 20, -30). */
function threeMf(): ArrayBuffer {
  return bytes(
    threeMfPackage(
      [
        [100, 0, -50],
        [120, 0, -50],
        [120, 20, -30],
      ],
      [[0, 1, 2]],
    ),
  );
}

function materials(source: Awaited<ReturnType<typeof drawableModel>>): Material[] {
  const found: Material[] = [];
  source.object.traverse((o) => {
    if (o instanceof Mesh) found.push(o.material as Material);
  });
  return found;
}

describe('drawableModel', () => {
  it.each<[string, ModelSource, boolean]>([
    ['an STL in the thumbnail material', { extension: 'stl', url: 'asset://localhost/v/a.stl', bytes: bytes(binaryStl(offsetCube)) }, true],
    ['an OBJ without materials in the thumbnail material', { extension: 'obj', url: 'asset://localhost/v/a.obj', bytes: bytes(objCube) }, false],
    ['a glTF with its own material', { extension: 'gltf', url: 'asset://localhost/v/a.gltf', bytes: bytes(gltfTriangle()) }, false],
  ])('centres %s on the origin', async (_name, source, ownMaterial) => {
    const model = await drawableModel(source, material);
    model.object.updateMatrixWorld(true);
    const box = new Box3().setFromObject(model.object, true);
    for (const v of box.getCenter(box.min.clone()).toArray()) expect(v).toBeCloseTo(0, 4);
    const drawn = materials(model);
    expect(drawn.length).toBeGreaterThan(0);
    if (ownMaterial) expect(drawn.every((m) => m === material)).toBe(true);
    if (source.extension === 'gltf') expect(drawn.some((m) => m === material)).toBe(false);
    model.dispose();
  });

  it('draws a 3MF model from the JSON form of what the page loaded', async () => {
    const loaded = new ThreeMFLoader().parse(threeMf());
    const model = await drawableModel({ extension: '3mf', url: 'asset://localhost/v/a.3mf', json: loaded.toJSON() }, material);
    model.object.updateMatrixWorld(true);
    const box = new Box3().setFromObject(model.object, true);
    expect(box.isEmpty()).toBe(false);
    for (const v of box.getCenter(box.min.clone()).toArray()) expect(v).toBeCloseTo(0, 4);
    // The 3MF loader's own default material comes through and stays.
    expect(materials(model).map((m) => m.type)).toEqual(['MeshPhongMaterial']);
    model.dispose();
  });

  it.each<[string, ModelSource, string | RegExp]>([
    ['an STL of a header and no facets', { extension: 'stl', url: 'asset://localhost/v/e.stl', bytes: bytes(binaryStl([])) }, STL_NO_TRIANGLES],
    ['an empty STL file', { extension: 'stl', url: 'asset://localhost/v/e.stl', bytes: new ArrayBuffer(0) }, /./],
    ['an OBJ without faces', { extension: 'obj', url: 'asset://localhost/v/e.obj', bytes: bytes('# nothing\n') }, NOTHING_TO_DRAW],
    ['a GLB that is not one', { extension: 'glb', url: 'asset://localhost/v/b.glb', bytes: bytes('not a model at all') }, /./],
    ['a format without a loader', { extension: 'fbx', url: 'asset://localhost/v/b.fbx', bytes: new ArrayBuffer(8) }, 'Unsupported 3D format: fbx'],
  ])('refuses %s', async (_name, source, error) => {
    await expect(drawableModel(source, material)).rejects.toThrow(error);
  });
});
