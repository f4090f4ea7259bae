import { afterEach, describe, expect, it, vi } from 'vitest';
import { readFileBytes, readFileText } from './readFile';
import { deferred, fakeFiles } from './testing';

afterEach(() => vi.unstubAllGlobals());

describe('readFileBytes', () => {
  it('shares a read that is under way and reads again once it has settled', async () => {
    const slow = deferred<Uint8Array>();
    const fetchMock = fakeFiles({ '/v/big.stl': () => slow.promise });
    const a = readFileBytes('/v/big.stl');
    const b = readFileBytes('/v/big.stl');
    slow.resolve(new Uint8Array([1, 2, 3]));
    expect(new Uint8Array(await a)).toEqual(new Uint8Array([1, 2, 3]));
    expect(await b).toBe(await a);
    expect(fetchMock).toHaveBeenCalledTimes(1);
    fakeFiles({ '/v/big.stl': new Uint8Array([4]) });
    expect(new Uint8Array(await readFileBytes('/v/big.stl'))).toEqual(new Uint8Array([4]));
  });

  it('rejects every sharer of a failed read, and a later read tries again', async () => {
    fakeFiles({});
    const a = readFileBytes('/v/missing.stl');
    const b = readFileBytes('/v/missing.stl');
    await expect(a).rejects.toThrow();
    await expect(b).rejects.toThrow();
    fakeFiles({ '/v/missing.stl': new Uint8Array([9]) });
    expect(new Uint8Array(await readFileBytes('/v/missing.stl'))).toEqual(new Uint8Array([9]));
  });

  it('fails on an HTTP error status', async () => {
    vi.stubGlobal('fetch', vi.fn(async () => new Response('gone', { status: 404 })));
    await expect(readFileText('/v/a.svg')).rejects.toThrow('status 404');
  });
});
