// Reads whole vault files for the previews and the estimate: through the
// shell's direct read where the page has it (the window), else through the
// file's asset URL. Reads of the same file that overlap share one read (the
// print estimate and the 3D preview of a file start theirs together); nothing
// is kept once a read has settled.

import { sharedInFlight } from '@/lib/async/sharedInFlight';
import { assetUrl } from '@/lib/format/assetUrl';
import { directFileRead } from './bridge';

const ASSET_PREFIX = 'asset://localhost/';

async function fetchUrl(url: string): Promise<Response> {
  const response = await fetch(url);
  // Custom schemes may answer with status 0; only a real HTTP error status fails.
  if (!response.ok && response.status !== 0) {
    throw new Error(`Could not read ${url} (status ${response.status})`);
  }
  return response;
}

/** True where the shell's direct whole-file read is there (the window). */
export function hasDirectFileRead(): boolean {
  return directFileRead() !== null;
}

/** The path an asset URL names, or null for any other address. */
export function assetPath(url: string): string | null {
  return url.startsWith(ASSET_PREFIX) ? decodeURIComponent(url.slice(ASSET_PREFIX.length)) : null;
}

/**
 * One read of the whole file, not shared: the caller owns the buffer and may
 * hand it to a worker.
 */
export function readWholeFile(path: string): Promise<ArrayBuffer> {
  const direct = directFileRead();
  if (direct) return direct(path);
  return fetchUrl(assetUrl(path)).then((r) => r.arrayBuffer());
}

/** The file's bytes, sharing a read that is already under way. Never change them. */
export const readFileBytes: (path: string) => Promise<ArrayBuffer> = sharedInFlight(readWholeFile);

/** The file's text, decoded as UTF-8 (a leading byte-order mark dropped). */
export async function readFileText(path: string): Promise<string> {
  return new TextDecoder().decode(await readFileBytes(path));
}

/** The bytes at `url`: a vault file's asset URL reads the file itself. */
export function readUrlBytes(url: string): Promise<ArrayBuffer> {
  const path = assetPath(url);
  if (path !== null) return readFileBytes(path);
  return fetchUrl(url).then((r) => r.arrayBuffer());
}

/** The text at `url`, decoded as UTF-8. */
export async function readUrlText(url: string): Promise<string> {
  return new TextDecoder().decode(await readUrlBytes(url));
}
