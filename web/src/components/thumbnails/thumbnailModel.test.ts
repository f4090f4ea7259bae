import { Box3, Mesh, MeshStandardMaterial, type Material } from 'three';
import { describe, expect, it } from 'vitest';
import { ThreeMFLoader } from 'three/examples/jsm/loaders/3MFLoader.js';
import { OBJLoader } from 'three/examples/jsm/loaders/OBJLoader.js';
import { GLTFLoader } from 'three/examples/jsm/loaders/GLTFLoader.js';
import type { Object3D } from 'three';
import { binaryStl, cubeTriangles, threeMfPackage, type Triangle } from '@/lib/geometry/meshFixtures';
import { STL_NO_TRIANGLES } from '@/lib/geometry/volume';
import { holdLoadedModel, type LoadedModel } from '@/lib/three/loaders';
import { stlGeometry } from '@/lib/three/stlMesh';
import { parseStl } from '@/lib/three/stlParse';
import { drawableModel, NOTHING_TO_DRAW } from './thumbnailModel';

const material = new MeshStandardMaterial();

/** A file of the given format, parsed as the shared loaders parse it. */
interface Source {
  extension: string;
  bytes: ArrayBuffer;
}
async function parsed({ extension, bytes }: Source): Promise<LoadedModel> {
  switch (extension) {
    case 'stl':
      return { kind: 'geometry', geometry: stlGeometry(parseStl(bytes)) };
    case 'obj':
      return { kind: 'object', object: new OBJLoader().parse(new TextDecoder().decode(bytes)) };
    case '3mf':
      return { kind: 'object', object: new ThreeMFLoader().parse(bytes) };
    default:
      return { kind: 'object', object: (await new GLTFLoader().parseAsync(bytes, '')).scene };
  }
}
const drawSource = async (source: Source) => drawableModel(await parsed(source), source.extension, material);

/** The bytes in a buffer of the test's own realm, as the loaders are handed them. */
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
    accessors: [
      { bufferView: 0, componentType: 5126, count: 3, type: 'VEC3', min: [100, 0, -50], max: [120, 20, -30] },
    ],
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

function materials(object: Object3D): Material[] {
  const found: Material[] = [];
  object.traverse((o) => {
    if (o instanceof Mesh) found.push(o.material as Material);
  });
  return found;
}

describe('drawableModel', () => {
  it.each<[string, Source, boolean]>([
    ['an STL in the thumbnail material', { extension: 'stl', bytes: bytes(binaryStl(offsetCube)) }, true],
    ['an OBJ without materials in the thumbnail material', { extension: 'obj', bytes: bytes(objCube) }, false],
    ['a glTF with its own material', { extension: 'gltf', bytes: bytes(gltfTriangle()) }, false],
  ])('centres %s on the origin', async (_name, source, ownMaterial) => {
    const model = await drawSource(source);
    model.updateMatrixWorld(true);
    const box = new Box3().setFromObject(model, true);
    for (const v of box.getCenter(box.min.clone()).toArray()) expect(v).toBeCloseTo(0, 4);
    const drawn = materials(model);
    expect(drawn.length).toBeGreaterThan(0);
    if (ownMaterial) expect(drawn.every((m) => m === material)).toBe(true);
    if (source.extension === 'gltf') expect(drawn.some((m) => m === material)).toBe(false);
  });

  it('draws a copy of a 3MF model, leaving what the loader gave unchanged', async () => {
    const loaded = await parsed({ extension: '3mf', bytes: threeMf() });
    const model = drawableModel(loaded, '3mf', material);
    model.updateMatrixWorld(true);
    const box = new Box3().setFromObject(model, true);
    expect(box.isEmpty()).toBe(false);
    for (const v of box.getCenter(box.min.clone()).toArray()) expect(v).toBeCloseTo(0, 4);
    // The 3MF loader's own default material comes through and stays.
    expect(materials(model).map((m) => m.type)).toEqual(['MeshPhongMaterial']);
    // The cached result is not moved: its own box still starts at (100, 0, -50).
    const own = new Box3().setFromObject((loaded as { object: Object3D }).object, true);
    expect(own.min.toArray()).toEqual([100, 0, -50]);
  });

  it.each<[string, Source, string | RegExp]>([
    ['an STL of a header and no facets', { extension: 'stl', bytes: bytes(binaryStl([])) }, STL_NO_TRIANGLES],
    ['an empty STL file', { extension: 'stl', bytes: new ArrayBuffer(0) }, /./],
    ['an OBJ without faces', { extension: 'obj', bytes: bytes('# nothing\n') }, NOTHING_TO_DRAW],
    ['a GLB that is not one', { extension: 'glb', bytes: bytes('not a model at all') }, /./],
  ])('refuses %s', async (_name, source, error) => {
    await expect(drawSource(source)).rejects.toThrow(error);
  });

  it('has no loader for a format outside the five', () => {
    expect(() => holdLoadedModel('fbx', 'asset://localhost/v/b.fbx')).toThrow('Unsupported 3D format: fbx');
  });
});
