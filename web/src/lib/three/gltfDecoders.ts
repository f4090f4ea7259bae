// The decoders of compressed glTF geometry (Draco and meshopt), for the
// preview's loader and the thumbnail worker's. Everything ships with the
// application: the Draco decoder files are emitted as assets of the build and
// the meshopt decoder is part of the script.

import type { GLTFLoader } from 'three/examples/jsm/loaders/GLTFLoader.js';
import { DRACOLoader } from 'three/examples/jsm/loaders/DRACOLoader.js';
import { MeshoptDecoder } from 'three/examples/jsm/libs/meshopt_decoder.module.js';
import dracoWrapperUrl from 'three/examples/jsm/libs/draco/draco_wasm_wrapper.js?url';
import dracoWasmUrl from 'three/examples/jsm/libs/draco/draco_decoder.wasm?url';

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
