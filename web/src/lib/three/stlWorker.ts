// The worker of stlMesh.ts: bytes in, parsed arrays and volume out, both
// transferred.

import { meshTransfers, parseStl } from './stlParse';

self.onmessage = (e: MessageEvent<ArrayBuffer>) => {
  try {
    const mesh = parseStl(e.data);
    self.postMessage({ mesh }, { transfer: meshTransfers(mesh) });
  } catch (error) {
    self.postMessage({ error: error instanceof Error ? error.message : String(error) });
  }
};
