// The 3D engine's loaders for the five model formats, shared by the detail
// panel's preview and the page-side thumbnail renderer. Each address is loaded
// once: the scene layer's loader cache is keyed by loader and address, so the
// preview and the thumbnail of one file reuse the same result. Cached results
// are never changed; callers draw deep copies (see modelObject.ts).
//
// Compressed glTF geometry is decoded as gltfDecoders.ts sets up.

import { LoaderUtils, type BufferGeometry, type Group, type Object3D } from 'three';
import { STLLoader } from 'three/examples/jsm/loaders/STLLoader.js';
import { OBJLoader } from 'three/examples/jsm/loaders/OBJLoader.js';
import { GLTFLoader, type GLTF } from 'three/examples/jsm/loaders/GLTFLoader.js';
import { ThreeMFLoader } from 'three/examples/jsm/loaders/3MFLoader.js';
import { assetPath, readUrlBytes } from '@/lib/native/readFile';
import { loadStlMesh, stlGeometry } from './stlMesh';
import { parseObjGroup } from './objMesh';
import { parseStl } from './stlParse';
import { holdLoad, useHeldLoad, type HeldLoad, type LoaderClass } from './modelCache';
import { configureGltfLoader } from './gltfDecoders';

/** What a loader gives: one geometry (STL) or an object tree (the rest). */
export type LoadedModel = { kind: 'geometry'; geometry: BufferGeometry } | { kind: 'object'; object: Object3D };

type OnError = (err: unknown) => void;

/** Reads `url` with `read`, then hands `parse`'s result to `onLoad` or its failure to `onError`. */
function readThenParse<D, T>(
  url: string,
  read: (url: string) => Promise<D>,
  parse: (data: D) => T | Promise<T>,
  onLoad: (result: T) => void,
  onError?: OnError,
): void {
  read(url)
    .then(parse)
    .then(onLoad, (error: unknown) => onError?.(error));
}

/**
 * The STL loader reading and parsing off the page thread (stlMesh.ts), so
 * that the print estimate's read and parse of the same file are not repeated.
 */
class SharedReadSTLLoader extends STLLoader {
  override load(url: string, onLoad: (geometry: BufferGeometry) => void, _p?: unknown, onError?: OnError): void {
    const path = assetPath(url);
    const mesh = (u: string) => (path === null ? readUrlBytes(u).then((b) => parseStl(b)) : loadStlMesh(path));
    readThenParse(url, mesh, stlGeometry, onLoad, onError);
  }
}

// The other loaders read their main file through the page's shared reader
// (the direct read in the window) instead of the engine's file loader.

/** Parses off the page's thread (objMesh.ts): a large model's text would stall its frames. */
class SharedReadOBJLoader extends OBJLoader {
  override load(url: string, onLoad: (group: Group) => void, _p?: unknown, onError?: OnError): void {
    readThenParse(url, readUrlBytes, parseObjGroup, onLoad, onError);
  }
}

class SharedReadGLTFLoader extends GLTFLoader {
  override load(url: string, onLoad: (gltf: GLTF) => void, _p?: unknown, onError?: OnError): void {
    // Resources the file names are found beside it, as the engine's own load does.
    const resourcePath = this.resourcePath !== '' ? this.resourcePath : LoaderUtils.extractUrlBase(url);
    readThenParse(url, readUrlBytes, (data) => this.parseAsync(data, resourcePath), onLoad, onError);
  }
}

class SharedRead3MFLoader extends ThreeMFLoader {
  override load(url: string, onLoad: (group: Group) => void, _p?: unknown, onError?: OnError): void {
    readThenParse(url, readUrlBytes, (data) => this.parse(data), onLoad, onError);
  }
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
      return { loader: SharedReadOBJLoader, toModel: (v) => ({ kind: 'object', object: v as Group }) };
    case 'glb':
    case 'gltf':
      return {
        loader: SharedReadGLTFLoader,
        configure: gltfExtensions,
        toModel: (v) => ({ kind: 'object', object: (v as GLTF).scene }),
      };
    case '3mf':
      return { loader: SharedRead3MFLoader, toModel: (v) => ({ kind: 'object', object: v as Group }) };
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
