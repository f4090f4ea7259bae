// What the settings page's "Updates" section says, from the last check's
// result and whether a check is running.

import { appVersion } from '@/lib/outside/appVersion';
import { downloadAddress, manifestVersion, type UpdateCheckResult } from '@/lib/update/checkForUpdate';

export interface UpdateStatus {
  title: string;
  line: string;
  /** The address of the "Download" button; null shows "Check" instead. */
  download: string | null;
  /** Whether "You have the latest version." follows below. */
  upToDate: boolean;
}

function titleOf(result: UpdateCheckResult | null): string {
  return result?.available ? 'Update available' : 'Software Update';
}

export function updateStatus(result: UpdateCheckResult | null, checking: boolean): UpdateStatus {
  const download = result?.available ? downloadAddress(result.latest) : null;
  const failed = result?.error !== undefined;
  const upToDate = result !== null && !result.available && !failed && !checking;
  if (checking) return { title: titleOf(result), line: 'Checking…', download, upToDate };
  if (result === null) {
    return { title: 'Software Update', line: `Current version v${appVersion}`, download, upToDate };
  }
  if (result.available) {
    return {
      title: 'Update available',
      line: `Version ${manifestVersion(result.latest)} is available (you have ${appVersion})`,
      download,
      upToDate,
    };
  }
  if (failed) {
    return { title: 'Software Update', line: `Couldn't check for updates: ${result.error}`, download, upToDate };
  }
  return { title: 'Software Update', line: `You're up to date — v${appVersion}`, download, upToDate };
}
