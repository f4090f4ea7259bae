// When the update strip shows, and what dismissing it stores.

import type { UpdateCheckResult } from '@/lib/update/checkForUpdate';
import { manifestVersion } from '@/lib/update/checkForUpdate';

/** The local-storage key holding the version whose strip was dismissed last. */
export const UPDATE_DISMISSED_KEY = 'update_dismissed';

/**
 * True when the result names a newer release whose version text differs
 * exactly from the dismissed one (an absent key differs from every version).
 */
export function shouldShowBanner(result: UpdateCheckResult, dismissed: string | null): boolean {
  return result.available && manifestVersion(result.latest) !== dismissed;
}

/** The stored dismissed version, or null when none is stored or storage fails. */
export function readDismissed(): string | null {
  try {
    return window.localStorage.getItem(UPDATE_DISMISSED_KEY);
  } catch {
    return null;
  }
}

/** Stores `version` as the dismissed one; a storage failure is written to the console. */
export function storeDismissed(version: string): void {
  try {
    window.localStorage.setItem(UPDATE_DISMISSED_KEY, version);
  } catch (error) {
    console.error(error);
  }
}
