// Reads a vault file through its asset URL, as text or as bytes. Reads of the
// same file's bytes that overlap share one request (the print estimate and the
// 3D preview of an STL start theirs together); nothing is kept once a read
// has settled.

import { assetUrl } from '@/lib/format/assetUrl';

async function fetchUrl(url: string): Promise<Response> {
  const response = await fetch(url);
  // Custom schemes may answer with status 0; only a real HTTP error status fails.
  if (!response.ok && response.status !== 0) {
    throw new Error(`Could not read ${url} (status ${response.status})`);
  }
  return response;
}

const pendingBytes = new Map<string, Promise<ArrayBuffer>>();

/** The bytes at `url`, sharing a read that is already under way. */
export function readUrlBytes(url: string): Promise<ArrayBuffer> {
  const pending = pendingBytes.get(url);
  if (pending) return pending;
  const read = fetchUrl(url)
    .then((r) => r.arrayBuffer())
    .finally(() => pendingBytes.delete(url));
  pendingBytes.set(url, read);
  return read;
}

/** The file's text, decoded as UTF-8. */
export async function readFileText(path: string): Promise<string> {
  return (await fetchUrl(assetUrl(path))).text();
}

/** The file's bytes. */
export function readFileBytes(path: string): Promise<ArrayBuffer> {
  return readUrlBytes(assetUrl(path));
}
