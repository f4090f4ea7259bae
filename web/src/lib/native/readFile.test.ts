import { afterEach, describe, expect, it, vi } from 'vitest';
import { readFileBytes, readFileText, readUrlBytes, readUrlText, readWholeFile } from './readFile';
import { deferred, fakeFiles } from '@/testing/files';
import { installFakeBridge } from '@/testing/fakeBridge';

afterEach(() => {
  vi.unstubAllGlobals();
  delete window.__KELVANE__;
});

/** Installs a bridge with a direct read serving `files`; answers the read's mock. */
function directRead(files: Record<string, Uint8Array>) {
  installFakeBridge(async () => null);
  const readFile = vi.fn(async (path: string) => {
    const bytes = files[path];
    if (!bytes) throw new Error(`Error opening file ${path}: No such file or directory`);
    return bytes.slice().buffer;
  });
  window.__KELVANE__ = { ...window.__KELVANE__!, readFile };
  return readFile;
}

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
    vi.stubGlobal(
      'fetch',
      vi.fn(async () => new Response('gone', { status: 404 })),
    );
    await expect(readFileText('/v/a.svg')).rejects.toThrow('status 404');
  });
});

describe('the direct read', () => {
  const text = new TextEncoder().encode('\uFEFF<svg>ü</svg>');
  const asset = 'asset://localhost/' + encodeURIComponent('/v/a b.svg');

  it.each([
    ['readFileBytes', () => readFileBytes('/v/a b.svg').then((b) => new TextDecoder().decode(b))],
    ['readWholeFile', () => readWholeFile('/v/a b.svg').then((b) => new TextDecoder().decode(b))],
    ['readUrlBytes of the asset URL', () => readUrlBytes(asset).then((b) => new TextDecoder().decode(b))],
    ['readFileText', () => readFileText('/v/a b.svg')],
    ['readUrlText of the asset URL', () => readUrlText(asset)],
  ])('serves %s when the bridge has it, and asset:// is not asked', async (_name, read) => {
    const fetchMock = fakeFiles({});
    const readFile = directRead({ '/v/a b.svg': text });
    expect(await read()).toBe('<svg>ü</svg>');
    expect(readFile).toHaveBeenCalledWith('/v/a b.svg');
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it('falls back to the asset URL without it, with the same text', async () => {
    const fetchMock = fakeFiles({ '/v/a b.svg': text });
    expect(await readFileText('/v/a b.svg')).toBe('<svg>ü</svg>');
    expect(fetchMock).toHaveBeenCalledWith(asset);
  });

  it('shares one direct read between overlapping readers and passes its failure on', async () => {
    const readFile = directRead({ '/v/a.stl': new Uint8Array([1, 2]) });
    const [a, b] = await Promise.all([readFileBytes('/v/a.stl'), readUrlBytes('asset://localhost/%2Fv%2Fa.stl')]);
    expect(b).toBe(a);
    expect(readFile).toHaveBeenCalledTimes(1);
    await expect(readFileText('/v/gone.svg')).rejects.toThrow(
      'Error opening file /v/gone.svg: No such file or directory',
    );
  });
});
