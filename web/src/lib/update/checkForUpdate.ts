// The update check: reads the publisher's release manifest through the native
// text fetch and compares its version with the page's own.

import { fetchText } from '@/lib/native/commands';
import { failureText } from '@/lib/format/failureText';
import { appVersion } from '@/lib/outside/appVersion';
import { outsideAddresses } from '@/lib/outside/addresses';
import { compareVersions } from './compareVersions';

/** The fields of the release manifest the page reads; others are kept as they came. */
export interface ReleaseManifest {
  version?: unknown;
  download_x64?: unknown;
  [field: string]: unknown;
}

export interface UpdateCheckResult {
  available: boolean;
  current: string;
  /** The manifest as parsed; absent after a failed check. */
  latest?: ReleaseManifest;
  /** Why the check failed (the fetch's error text, or the parse failure); absent after a check that worked. */
  error?: string;
}

/** The manifest's version when it is a text, else the empty text. */
export function manifestVersion(latest: ReleaseManifest | undefined): string {
  return typeof latest?.version === 'string' ? latest.version : '';
}

/** The manifest's x86-64 download address when it is a non-empty text, else null. */
export function downloadAddress(latest: ReleaseManifest | undefined): string | null {
  const address = latest?.download_x64;
  return typeof address === 'string' && address.length > 0 ? address : null;
}

/**
 * Fetches the manifest (with a cache-busting time parameter) and answers
 * whether it names a newer release. Never rejects: any failure is written to
 * the console as a warning and answers "no update" with the failure's text in
 * `error`, without `latest`.
 */
export async function checkForUpdate(): Promise<UpdateCheckResult> {
  try {
    const url = `${outsideAddresses().manifestUrl}?t=${Date.now()}`;
    const text = await fetchText(url);
    const parsed: unknown = JSON.parse(text);
    if (parsed === null) throw new Error('The release manifest is null');
    // A list, a text or a number has no version field and reads as no update.
    const latest = parsed as ReleaseManifest;
    const version: unknown = latest.version;
    if (version && typeof version !== 'string') {
      throw new Error(`The release manifest's version is not a text: ${JSON.stringify(version)}`);
    }
    const available = typeof version === 'string' && version.length > 0 && compareVersions(version, appVersion) === 1;
    return { available, current: appVersion, latest };
  } catch (error) {
    console.warn('Update check failed:', error);
    return { available: false, current: appVersion, error: failureText(error) };
  }
}
