import { afterEach, describe, expect, it, vi } from 'vitest';
import { asciiStl, binaryStl, cubeTriangles } from '@/lib/geometry/meshFixtures';
import { stlVolume } from '@/lib/geometry/volume';
import { deferred, fakeFiles } from '@/testing/files';
import { loadStlMesh, stlGeometry } from './stlMesh';
import { parseStl } from './stlParse';

afterEach(() => vi.unstubAllGlobals());

describe('STL parse for the preview and the estimate', () => {
  it.each([
    ['binary', binaryStl(cubeTriangles(20))],
    ['ASCII', new TextEncoder().encode(asciiStl(cubeTriangles(20)))],
  ])('gives the %s cube as 36 vertices with normals and its volume', (_kind, bytes) => {
    const mesh = parseStl(Uint8Array.from(bytes).buffer);
    expect(mesh.volume).toBeCloseTo(8000, 6);
    expect(mesh.volume).toBe(stlVolume(bytes));
    const geometry = stlGeometry(mesh);
    expect(geometry.getAttribute('position').count).toBe(36);
    expect(geometry.getAttribute('normal').count).toBe(36);
    geometry.computeBoundingBox();
    expect(geometry.boundingBox!.max.toArray()).toEqual([20, 20, 20]);
  });

  it('reads and parses once for overlapping callers, in the page when there are no workers', async () => {
    const slow = deferred<Uint8Array>();
    const fetchMock = fakeFiles({ '/v/cube.stl': () => slow.promise });
    const preview = loadStlMesh('/v/cube.stl');
    const estimate = loadStlMesh('/v/cube.stl');
    slow.resolve(binaryStl(cubeTriangles(100)));
    expect(await estimate).toBe(await preview);
    expect((await preview).volume).toBeCloseTo(1e6, 3);
    expect(fetchMock).toHaveBeenCalledTimes(1);
  });

  it('rejects every caller when the file cannot be read', async () => {
    fakeFiles({});
    await expect(loadStlMesh('/v/missing.stl')).rejects.toThrow();
  });
});
