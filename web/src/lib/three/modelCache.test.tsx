import { act, render } from '@testing-library/react';
import { Suspense } from 'react';
import { BufferGeometry, Group, Mesh, MeshStandardMaterial, Texture } from 'three';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { holdLoad, loadedFileCount, useHeldLoad } from './modelCache';

// A loader whose loads the test settles by hand, counting what it was asked.
const loads: Array<{ url: string; resolve: (v: unknown) => void; reject: (e: unknown) => void }> = [];
class HandLoader {
  load(url: string, onLoad: (v: unknown) => void, _p?: unknown, onError?: (e: unknown) => void): void {
    loads.push({ url, resolve: onLoad, reject: (e) => onError?.(e) });
  }
}
const settle = async (url: string, value: unknown) => {
  await act(async () => loads.find((l) => l.url === url)!.resolve(value));
};

afterEach(() => {
  loads.length = 0;
  vi.useRealTimers();
});

/** A tree of one mesh with a textured material, and spies on what it frees. */
function tree() {
  const geometry = new BufferGeometry();
  const map = new Texture();
  const material = new MeshStandardMaterial({ map });
  const root = new Group().add(new Mesh(geometry, material));
  return {
    root,
    freed: [vi.spyOn(geometry, 'dispose'), vi.spyOn(material, 'dispose'), vi.spyOn(map, 'dispose')],
  };
}

describe('the loaded-file cache', () => {
  it('loads a file held twice once, keeps it while held and frees it with the last release', async () => {
    const a = holdLoad(HandLoader, 'asset://a.obj');
    const b = holdLoad(HandLoader, 'asset://a.obj');
    expect(loads).toHaveLength(1);
    const { root, freed } = tree();
    await settle('asset://a.obj', root);
    expect(await a.loaded).toBe(root);
    expect(await b.loaded).toBe(root);
    a.release();
    a.release(); // a second release of one hold changes nothing
    expect(loadedFileCount()).toBe(1);
    for (const f of freed) expect(f).not.toHaveBeenCalled();
    b.release();
    expect(loadedFileCount()).toBe(0);
    for (const f of freed) expect(f).toHaveBeenCalledOnce();
    holdLoad(HandLoader, 'asset://a.obj').release();
    expect(loads).toHaveLength(2); // loaded anew once it was let go
  });

  it('frees a geometry and every glTF scene, and a load let go before it arrives', async () => {
    const geometry = new BufferGeometry();
    const free = vi.spyOn(geometry, 'dispose');
    holdLoad(HandLoader, 'asset://early.stl').release();
    expect(loadedFileCount()).toBe(0);
    await settle('asset://early.stl', geometry);
    expect(free).toHaveBeenCalledOnce();

    const [one, two] = [tree(), tree()];
    const held = holdLoad(HandLoader, 'asset://two.glb');
    await settle('asset://two.glb', { scene: one.root, scenes: [one.root, two.root] });
    held.release();
    for (const f of [...one.freed, ...two.freed]) expect(f).toHaveBeenCalledOnce();
  });

  it('passes a failure to every holder and keeps nothing after it', async () => {
    const held = holdLoad(HandLoader, 'asset://broken.obj');
    const failed = expect(held.loaded).rejects.toThrow('bad file');
    await act(async () => loads[0]!.reject(new Error('bad file')));
    await failed;
    held.release();
    expect(loadedFileCount()).toBe(0);
  });

  it('holds a suspending scene while it is shown, and drops a file whose scene never came', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    function Scene({ url }: { url: string }) {
      const loaded = useHeldLoad(HandLoader, url) as { name: string };
      return <p>{loaded.name}</p>;
    }
    const view = render(
      <Suspense fallback={<p>loading</p>}>
        <Scene url="asset://shown.stl" />
      </Suspense>,
    );
    await settle('asset://shown.stl', { name: 'shown' });
    expect(await view.findByText('shown')).toBeInTheDocument();
    await act(async () => vi.advanceTimersByTime(10_000));
    expect(loadedFileCount()).toBe(1); // held while shown
    view.rerender(
      <Suspense fallback={<p>loading</p>}>
        <Scene url="asset://next.stl" />
      </Suspense>,
    );
    view.unmount(); // gone before its file arrived
    await settle('asset://next.stl', { name: 'next' });
    expect(loadedFileCount()).toBe(1);
    await act(async () => vi.advanceTimersByTime(10_000));
    expect(loadedFileCount()).toBe(0);
  });
});
