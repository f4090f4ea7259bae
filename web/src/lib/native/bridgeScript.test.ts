// The shell's bridge script (native/src/shell/bridge.js) run against a fake
// window: how it takes the extension's direct read and reads whole files
// through it in parts.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';

// The unit tests run from web/.
const source = readFileSync(join(process.cwd(), '..', 'native', 'src', 'shell', 'bridge.js'), 'utf8');

type ReadPart = (path: string, offset: number, scratch: Uint8Array) => [number, number];

interface FakeWindow {
  __KELVANE_DIRECT_READ__?: ReadPart;
  __KELVANE_RELEASE_MEMORY__?: () => void;
  __KELVANE__?: { readFile?: (path: string) => Promise<ArrayBuffer>; releaseMemory?: () => void };
}

function runBridge(readPart?: ReadPart, release?: () => void): FakeWindow {
  const window: FakeWindow = {};
  if (readPart) window.__KELVANE_DIRECT_READ__ = readPart;
  if (release) window.__KELVANE_RELEASE_MEMORY__ = release;
  new Function('window', '__KELVANE_INVOKE_KEY__', source)(window, 'key');
  return window;
}

/** A readPart over files held in memory, as the extension answers. */
function partsOf(files: Map<string, Uint8Array>, calls: number[] = []): ReadPart {
  return (path, offset, scratch) => {
    const file = files.get(path);
    if (!file) throw new Error(`Error opening file ${path}: No such file or directory`);
    calls.push(offset);
    const part = file.subarray(offset, offset + scratch.length);
    scratch.set(part);
    return [file.length, part.length];
  };
}

describe('the bridge script', () => {
  it('has no readFile or releaseMemory without the extension', () => {
    const window = runBridge();
    expect(window.__KELVANE__).toBeDefined();
    expect(window.__KELVANE__!.readFile).toBeUndefined();
    expect(window.__KELVANE__!.releaseMemory).toBeUndefined();
  });

  it('takes the direct read and the memory release off the window into its frozen object', () => {
    let released = 0;
    const window = runBridge(partsOf(new Map()), () => {
      released += 1;
    });
    expect('__KELVANE_DIRECT_READ__' in window).toBe(false);
    expect('__KELVANE_RELEASE_MEMORY__' in window).toBe(false);
    expect(Object.isFrozen(window.__KELVANE__)).toBe(true);
    expect(typeof window.__KELVANE__!.readFile).toBe('function');
    expect(window.__KELVANE__!.releaseMemory!()).toBeUndefined();
    expect(released).toBe(1);
  });

  // The bridge reads in parts of 4 MiB.
  it.each([
    ['an empty file', 0],
    ['a file shorter than a part', 1000],
    ['a file of exactly one part', 4 * 1024 * 1024],
    ['a file of three parts', 9 * 1024 * 1024 + 7],
  ])('reads %s whole into a buffer of its own', async (_name, size) => {
    const file = new Uint8Array(size);
    for (let i = 0; i < size; i++) file[i] = (i * 7) % 251;
    const calls: number[] = [];
    const window = runBridge(partsOf(new Map([['/v/f.stl', file]]), calls));
    const bytes = new Uint8Array(await window.__KELVANE__!.readFile!('/v/f.stl'));
    expect(bytes.length).toBe(size);
    expect(Buffer.from(bytes).equals(Buffer.from(file))).toBe(true);
    expect(calls).toEqual(size <= 4 * 1024 * 1024 ? [0] : [0, 4 * 1024 * 1024, 8 * 1024 * 1024]);
  });

  it("rejects with the extension's text, and when the file changes size while read", async () => {
    const files = new Map([['/v/f.stl', new Uint8Array(5 * 1024 * 1024)]]);
    const parts = partsOf(files);
    const window = runBridge((path, offset, scratch) => {
      const answer = parts(path, offset, scratch);
      if (offset === 0) files.set(path, new Uint8Array(6 * 1024 * 1024));
      return answer;
    });
    await expect(window.__KELVANE__!.readFile!('/v/f.stl')).rejects.toThrow(
      'Error reading file /v/f.stl: the file changed while it was read',
    );
    await expect(window.__KELVANE__!.readFile!('/v/gone.stl')).rejects.toThrow(
      'Error opening file /v/gone.stl: No such file or directory',
    );
  });
});
