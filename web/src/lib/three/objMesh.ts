// OBJ files parsed off the page's thread: the text of a large model takes the
// engine's parser long enough to stall the page's frames, so the bytes go to
// a worker that parses them and sends the group's arrays back (transferred).
// Where the page has no workers (unit tests in jsdom) the same parse runs in
// the page. The worker never draws; it ends after its one parse.

import type { Group } from 'three';
import { askOnce } from '@/lib/async/oneShotWorker';
import { objGroup, parseObj, type ObjPart } from './objParse';

function parseInWorker(bytes: ArrayBuffer): Promise<ObjPart[]> {
  const worker = new Worker(new URL('./objWorker.ts', import.meta.url), { type: 'module' });
  // Copied, not transferred: the bytes may be shared with another reader.
  return askOnce(worker, bytes, [], 'OBJ parse failed');
}

/** The group the OBJ parser makes of `bytes`, parsed off the page's thread where it can be. */
export async function parseObjGroup(bytes: ArrayBuffer): Promise<Group> {
  return objGroup(typeof Worker === 'undefined' ? parseObj(bytes) : await parseInWorker(bytes));
}
