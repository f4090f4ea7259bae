import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge } from '@/testing/fakeBridge';
import { checkForUpdate } from './checkForUpdate';

describe('checkForUpdate', () => {
  let warn: ReturnType<typeof vi.spyOn>;
  beforeEach(() => {
    warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
  });
  afterEach(() => {
    warn.mockRestore();
  });

  it('asks fetch_text for the manifest with a time parameter', async () => {
    const bridge = installFakeBridge({ fetch_text: () => '{"version":"0.1.2"}' });
    const before = Date.now();
    await checkForUpdate();
    expect(bridge.calls).toHaveLength(1);
    expect(bridge.calls[0]!.cmd).toBe('fetch_text');
    const url = String(bridge.calls[0]!.args.url);
    const match = /^https:\/\/[^?]+\/releases\/latest\.json\?t=(\d+)$/.exec(url);
    expect(match).not.toBeNull();
    expect(Number(match![1])).toBeGreaterThanOrEqual(before);
    expect(Object.keys(bridge.calls[0]!.args)).toEqual(['url']);
  });

  // manifest text → available, whether `latest` is kept, whether a warning is written
  const cases: Array<[string, string, boolean, boolean, boolean]> = [
    ['same version', '{"version":"0.1.2"}', false, true, false],
    ['same version with v', '{"version":"v0.1.2"}', false, true, false],
    ['newer patch', '{"version":"0.1.3","download_x64":"https://x/y"}', true, true, false],
    ['newer minor with v', '{"version":"v0.2"}', true, true, false],
    ['older', '{"version":"0.1"}', false, true, false],
    ['capital V', '{"version":"V1.0.0"}', false, true, false],
    ['no version', '{"download_x64":"https://x/y"}', false, true, false],
    ['empty version', '{"version":""}', false, true, false],
    ['null version', '{"version":null}', false, true, false],
    ['false version', '{"version":false}', false, true, false],
    ['zero version', '{"version":0}', false, true, false],
    ['a list', '[1,2]', false, true, false],
    ['a text', '"0.9.9"', false, true, false],
    ['a number', '7', false, true, false],
    ['numeric version', '{"version":1}', false, false, true],
    ['object version', '{"version":{"major":1}}', false, false, true],
    ['literal null', 'null', false, false, true],
    ['not JSON', '<html>502</html>', false, false, true],
    ['empty body', '', false, false, true],
  ];
  it.each(cases)('%s', async (_name, text, available, keepsLatest, warns) => {
    installFakeBridge({ fetch_text: () => text });
    const result = await checkForUpdate();
    expect(result.available).toBe(available);
    expect(result.current).toBe('0.1.2');
    expect('latest' in result).toBe(keepsLatest);
    if (keepsLatest) expect(result.latest).toEqual(JSON.parse(text));
    expect(warn).toHaveBeenCalledTimes(warns ? 1 : 0);
    // A failure carries its reason; a check that worked carries none.
    expect(typeof result.error).toBe(warns ? 'string' : 'undefined');
    if (warns) expect(warn.mock.calls[0]![0]).toBe('Update check failed:');
  });

  it('answers no update, never rejecting, when the fetch fails', async () => {
    installFakeBridge({
      fetch_text: () => {
        throw 'error sending request for url (https://dorvikmaker.example/): dns error';
      },
    });
    await expect(checkForUpdate()).resolves.toEqual({
      available: false,
      current: '0.1.2',
      error: 'error sending request for url (https://dorvikmaker.example/): dns error',
    });
    expect(warn).toHaveBeenCalledWith(
      'Update check failed:',
      'error sending request for url (https://dorvikmaker.example/): dns error',
    );
  });

  it('answers no update when there is no bridge at all', async () => {
    await expect(checkForUpdate()).resolves.toMatchObject({
      available: false,
      current: '0.1.2',
      error: expect.any(String),
    });
    expect(warn).toHaveBeenCalledTimes(1);
  });
});
