// OBJ files parsed off the page's thread: the text of a large model takes the
// engine's parser long enough to stall the page's frames, so the bytes go to
// a worker that parses them and sends the group's arrays back (transferred).
// Where the page has no workers (unit tests in jsdom) the same parse runs in
// the page. The worker never draws; it ends after its one parse.

import type { Group } from 'three';
import { objGroup, parseObj, type ObjPart } from './objParse';

interface WorkerAnswer {
  parts?: ObjPart[];
  error?: string;
}

function parseInWorker(bytes: ArrayBuffer): Promise<ObjPart[]> {
  return new Promise((resolve, reject) => {
    const worker = new Worker(new URL('./objWorker.ts', import.meta.url), { type: 'module' });
    worker.onmessage = (e: MessageEvent<WorkerAnswer>) => {
      worker.terminate();
      if (e.data.parts) resolve(e.data.parts);
      else reject(new Error(e.data.error ?? 'OBJ parse failed'));
    };
    worker.onerror = (e) => {
      worker.terminate();
      reject(new Error(e.message || 'OBJ parse failed'));
    };
    // Copied, not transferred: the bytes may be shared with another reader.
    worker.postMessage(bytes);
  });
}

/** The group the OBJ parser makes of `bytes`, parsed off the page's thread where it can be. */
export async function parseObjGroup(bytes: ArrayBuffer): Promise<Group> {
  return objGroup(typeof Worker === 'undefined' ? parseObj(bytes) : await parseInWorker(bytes));
}
