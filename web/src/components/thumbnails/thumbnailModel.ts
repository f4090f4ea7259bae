// The model a thumbnail worker draws, made from what the page sent: the file's
// bytes for STL, OBJ, glTF and GLB, parsed here with the 3D engine's loaders;
// for 3MF (whose loader needs the page's XML parser) the engine's own JSON
// form of the model the page loaded.

import { Group, LoaderUtils, ObjectLoader, type Object3D } from 'three';
import { STLLoader } from 'three/examples/jsm/loaders/STLLoader.js';
import { OBJLoader } from 'three/examples/jsm/loaders/OBJLoader.js';
import { GLTFLoader } from 'three/examples/jsm/loaders/GLTFLoader.js';
import { configureGltfLoader } from '@/components/model-detail/scene/gltfDecoders';
import { disposeLoaded } from '@/components/model-detail/scene/disposeLoaded';
import type { LoadedModel } from '@/components/model-detail/scene/loaders';
import { assertDrawable, localBounds, modelObject } from '@/components/model-detail/scene/modelObject';

/** What the page sends for one model. */
export interface ModelSource {
  /** Lower-cased: stl, obj, glb, gltf or 3mf. */
  extension: string;
  /** The file's asset URL, against which a glTF file's own resources are found. */
  url: string;
  /** The whole file, for every format but 3MF. */
  bytes?: ArrayBuffer;
  /** The loaded 3MF model in the engine's JSON form. */
  json?: unknown;
}

/** A model ready to draw: its object, centred at the origin, and what frees it. */
export interface DrawableModel {
  object: Object3D;
  dispose: () => void;
}

export const NOTHING_TO_DRAW = 'The model has nothing to draw';

async function load(source: ModelSource): Promise<{ loaded: LoadedModel; value: unknown }> {
  const bytes = source.bytes ?? new ArrayBuffer(0);
  switch (source.extension) {
    case 'stl': {
      const geometry = new STLLoader().parse(bytes);
      return { loaded: { kind: 'geometry', geometry }, value: geometry };
    }
    case 'obj': {
      const group = new OBJLoader().parse(new TextDecoder().decode(bytes));
      return { loaded: { kind: 'object', object: group }, value: group };
    }
    case 'glb':
    case 'gltf': {
      const loader = new GLTFLoader();
      configureGltfLoader(loader);
      const gltf = await loader.parseAsync(bytes, LoaderUtils.extractUrlBase(source.url));
      return { loaded: { kind: 'object', object: gltf.scene }, value: gltf };
    }
    case '3mf': {
      const object = new ObjectLoader().parse(source.json as Parameters<ObjectLoader['parse']>[0]);
      return { loaded: { kind: 'object', object }, value: object };
    }
    default:
      throw new Error(`Unsupported 3D format: ${source.extension}`);
  }
}

/**
 * Parses the model and centres it (the centre of its bounding box, measured on
 * the geometry's own points, at the origin), drawn with `material` where the
 * format says so. Fails with the loader's error, with "The STL file holds no
 * triangles", or with NOTHING_TO_DRAW for a model without a single point;
 * nothing is kept on failure.
 */
export async function drawableModel(source: ModelSource, material: Parameters<typeof modelObject>[2]): Promise<DrawableModel> {
  const { loaded, value } = await load(source);
  const dispose = () => disposeLoaded(value);
  try {
    const object = modelObject(assertDrawable(loaded), source.extension, material);
    const box = localBounds(object);
    if (box.isEmpty()) throw new Error(NOTHING_TO_DRAW);
    const centring = new Group();
    centring.position.copy(box.getCenter(box.min.clone()).negate());
    centring.add(object);
    return { object: centring, dispose };
  } catch (error) {
    dispose();
    throw error;
  }
}
