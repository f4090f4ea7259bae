// Reads a vault file through its asset URL, as text or as bytes.

import { assetUrl } from '@/lib/format/assetUrl';

async function fetchAsset(path: string): Promise<Response> {
  const response = await fetch(assetUrl(path));
  // Custom schemes may answer with status 0; only a real HTTP error status fails.
  if (!response.ok && response.status !== 0) {
    throw new Error(`Could not read ${path} (status ${response.status})`);
  }
  return response;
}

/** The file's text, decoded as UTF-8. */
export async function readFileText(path: string): Promise<string> {
  return (await fetchAsset(path)).text();
}

/** The file's bytes. */
export async function readFileBytes(path: string): Promise<ArrayBuffer> {
  return (await fetchAsset(path)).arrayBuffer();
}
