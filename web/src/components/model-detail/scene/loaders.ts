// The 3D engine's loaders for the five model formats, shared by the detail
// panel's preview and the page-side thumbnail renderer. A file held by both
// is loaded once: the cache (modelCache.ts) is keyed by loader and address and
// keeps a result only while a scene holds it. Cached results are never
// changed; callers draw deep copies (see modelObject.ts).
//
// Everything ships with the application: the Draco decoder files are emitted as
// assets of the build and the meshopt decoder is part of the script.

import type { BufferGeometry, Group, Object3D } from 'three';
import { STLLoader } from 'three/examples/jsm/loaders/STLLoader.js';
import { OBJLoader } from 'three/examples/jsm/loaders/OBJLoader.js';
import { GLTFLoader, type GLTF } from 'three/examples/jsm/loaders/GLTFLoader.js';
import { ThreeMFLoader } from 'three/examples/jsm/loaders/3MFLoader.js';
import { DRACOLoader } from 'three/examples/jsm/loaders/DRACOLoader.js';
import { MeshoptDecoder } from 'three/examples/jsm/libs/meshopt_decoder.module.js';
import dracoWrapperUrl from 'three/examples/jsm/libs/draco/draco_wasm_wrapper.js?url';
import dracoWasmUrl from 'three/examples/jsm/libs/draco/draco_decoder.wasm?url';
import { readUrlBytes } from '../readFile';
import { holdLoad, useHeldLoad, type HeldLoad, type LoaderClass } from './modelCache';

/** What a loader gives: one geometry (STL) or an object tree (the rest). */
export type LoadedModel =
  | { kind: 'geometry'; geometry: BufferGeometry }
  | { kind: 'object'; object: Object3D };

/**
 * The STL loader reading its bytes through the shared reader, so that the
 * print estimate's read of the same file is not repeated. The bytes handed to
 * the parser are never changed.
 */
class SharedReadSTLLoader extends STLLoader {
  override load(
    url: string,
    onLoad: (geometry: BufferGeometry) => void,
    _onProgress?: (event: ProgressEvent) => void,
    onError?: (err: unknown) => void,
  ): void {
    readUrlBytes(url).then(
      (bytes) => {
        let geometry: BufferGeometry;
        try {
          geometry = this.parse(bytes);
        } catch (error) {
          onError?.(error);
          return;
        }
        onLoad(geometry);
      },
      (error: unknown) => onError?.(error),
    );
  }
}

let draco: DRACOLoader | null = null;

/** The one Draco loader, reading its decoder from the application's own assets. */
function dracoLoader(): DRACOLoader {
  if (draco === null) {
    draco = new DRACOLoader();
    draco.setDecoderPath({ js: dracoWrapperUrl, wasm: dracoWasmUrl });
  }
  return draco;
}

/** Sets up a glTF loader for compressed geometry (Draco and meshopt). */
export function configureGltfLoader(loader: GLTFLoader): void {
  loader.setDRACOLoader(dracoLoader());
  loader.setMeshoptDecoder(MeshoptDecoder);
}

const gltfExtensions = (loader: unknown) => configureGltfLoader(loader as GLTFLoader);

interface Format {
  loader: LoaderClass<unknown>;
  configure?: (loader: unknown) => void;
  /** The drawn model, taken from the loader's result. */
  toModel: (loaded: unknown) => LoadedModel;
}

/** The loader of each format and what the drawn model is taken from. */
function formatOf(extension: string): Format {
  switch (extension) {
    case 'stl':
      return { loader: SharedReadSTLLoader, toModel: (v) => ({ kind: 'geometry', geometry: v as BufferGeometry }) };
    case 'obj':
      return { loader: OBJLoader, toModel: (v) => ({ kind: 'object', object: v as Group }) };
    case 'glb':
    case 'gltf':
      return {
        loader: GLTFLoader,
        configure: gltfExtensions,
        toModel: (v) => ({ kind: 'object', object: (v as GLTF).scene }),
      };
    case '3mf':
      return { loader: ThreeMFLoader, toModel: (v) => ({ kind: 'object', object: v as Group }) };
    default:
      throw new Error(`Unsupported 3D format: ${extension}`);
  }
}

/**
 * Loads the model at `url` by its lower-cased extension (stl, obj, glb, gltf,
 * 3mf) and holds it while the calling component is mounted. Suspends while
 * loading; throws the loader's failure to the nearest error boundary.
 */
export function useLoadedModel(extension: string, url: string): LoadedModel {
  const format = formatOf(extension);
  return format.toModel(useHeldLoad(format.loader, url, format.configure));
}

/** Loads and holds the model at `url` outside a component; `release` lets it go. */
export function holdLoadedModel(extension: string, url: string): HeldLoad<LoadedModel> {
  const format = formatOf(extension);
  const held = holdLoad(format.loader, url, format.configure);
  return { loaded: held.loaded.then(format.toModel), release: held.release };
}
