import { describe, expect, it } from 'vitest';
import type { UpdateCheckResult } from '@/lib/update/checkForUpdate';
import { updateStatus } from './updateStatus';

const none: UpdateCheckResult = { available: false, current: '0.1.2', latest: { version: '0.1.2' } };
const failed: UpdateCheckResult = { available: false, current: '0.1.2', error: 'connection refused' };
const newer: UpdateCheckResult = {
  available: true,
  current: '0.1.2',
  latest: { version: '0.2.0', download_x64: 'https://dl.example/k.deb' },
};
const newerNoDownload: UpdateCheckResult = { available: true, current: '0.1.2', latest: { version: '0.2.0' } };

describe('updateStatus', () => {
  const cases: Array<[string, UpdateCheckResult | null, boolean, string, string, string | null, boolean]> = [
    ['no check yet', null, false, 'Software Update', 'Current version v0.1.2', null, false],
    ['first check running', null, true, 'Software Update', 'Checking…', null, false],
    [
      'update available',
      newer,
      false,
      'Update available',
      'Version 0.2.0 is available (you have 0.1.2)',
      'https://dl.example/k.deb',
      false,
    ],
    [
      'update without download',
      newerNoDownload,
      false,
      'Update available',
      'Version 0.2.0 is available (you have 0.1.2)',
      null,
      false,
    ],
    ['checking again after an update', newer, true, 'Update available', 'Checking…', 'https://dl.example/k.deb', false],
    ['up to date', none, false, 'Software Update', "You're up to date — v0.1.2", null, true],
    [
      'after a failed check',
      failed,
      false,
      'Software Update',
      "Couldn't check for updates: connection refused",
      null,
      false,
    ],
    ['checking again after a failed check', failed, true, 'Software Update', 'Checking…', null, false],
    ['checking again after up to date', none, true, 'Software Update', 'Checking…', null, false],
  ];
  it.each(cases)('%s', (_name, result, checking, title, line, download, upToDate) => {
    expect(updateStatus(result, checking)).toEqual({ title, line, download, upToDate });
  });
});
