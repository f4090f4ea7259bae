// The worker of objMesh.ts: bytes in (copied), the parsed group's arrays and
// materials out (the arrays transferred).

import { objTransfers, parseObj } from './objParse';

self.onmessage = (e: MessageEvent<ArrayBuffer>) => {
  try {
    const parts = parseObj(e.data);
    self.postMessage({ parts }, { transfer: objTransfers(parts) });
  } catch (error) {
    self.postMessage({ error: error instanceof Error ? error.message : String(error) });
  }
};
