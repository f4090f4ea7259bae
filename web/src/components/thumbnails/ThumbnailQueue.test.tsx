import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Model } from '@/lib/native/types';
import { deferred } from '@/testing/files';
import { model } from '@/testing/models';
import { needsThumbnail, nextCandidate } from './needsThumbnail';
import { ThumbnailQueue } from './ThumbnailQueue';
import { installFakeBridge } from '@/testing/fakeBridge';

// The scene is replaced by a stand-in that the test finishes by hand.
type OnDone = (picture?: Promise<string | undefined>) => void;
const renders: Array<{ model: Model; onDone: OnDone }> = [];
vi.mock('./ThumbnailRenderer', () => ({
  default: (props: { model: Model; onDone: OnDone }) => {
    if (!renders.some((r) => r.model.id === props.model.id)) renders.push(props);
    return <div data-testid="renderer">{props.model.id}</div>;
  },
}));

afterEach(() => {
  renders.length = 0;
  vi.restoreAllMocks();
});

const stl = (id: string, fields: Partial<Model> = {}) => model({ id, file_path: `/v/${id}.stl`, ...fields });

async function current(): Promise<string> {
  return (await screen.findByTestId('renderer')).textContent ?? '';
}

describe('needsThumbnail', () => {
  const cases: Array<[string, Partial<Model>, boolean]> = [
    ['an STL without thumbnail', { extension: 'stl', thumbnail_path: null }, true],
    ['an upper-case GLB with an empty thumbnail', { extension: 'GLB', thumbnail_path: '' }, true],
    ['a 3MF', { extension: '3mf' }, true],
    ['a model with a thumbnail', { extension: 'obj', thumbnail_path: '/t.png' }, false],
    ['an SVG', { extension: 'svg' }, false],
    ['a picture', { extension: 'png' }, false],
  ];
  it.each(cases)('%s: %s', (_name, fields, want) => {
    expect(needsThumbnail(model(fields))).toBe(want);
  });

  it('picks the first candidate not yet attempted', () => {
    const list = [stl('a'), stl('b', { thumbnail_path: '/b.png' }), stl('c')];
    expect(nextCandidate(list, new Set(['a']))?.id).toBe('c');
    expect(nextCandidate(list, new Set(['a', 'c']))).toBeNull();
  });
});

describe('ThumbnailQueue', () => {
  it('renders the models one after another in list order and stores each picture', async () => {
    const { invoke } = installFakeBridge(async (_cmd, args) => `/vault/${String(args.modelId)}.png`);
    const onGenerated = vi.fn();
    render(<ThumbnailQueue models={[stl('new'), stl('mid'), stl('old')]} onGenerated={onGenerated} />);
    for (const id of ['new', 'mid', 'old']) {
      expect(await current()).toBe(id);
      expect(screen.getAllByTestId('renderer')).toHaveLength(1);
      await act(async () => renders.at(-1)!.onDone(Promise.resolve(`data:image/png;base64,${id}`)));
    }
    expect(screen.queryByTestId('renderer')).not.toBeInTheDocument();
    expect(invoke.mock.calls.map((c) => c[1])).toEqual([
      { modelId: 'new', base64Data: 'data:image/png;base64,new' },
      { modelId: 'mid', base64Data: 'data:image/png;base64,mid' },
      { modelId: 'old', base64Data: 'data:image/png;base64,old' },
    ]);
    await waitFor(() =>
      expect(onGenerated.mock.calls).toEqual([
        ['new', '/vault/new.png'],
        ['mid', '/vault/mid.png'],
        ['old', '/vault/old.png'],
      ]),
    );
  });

  it('goes on without waiting for the save, and applies a late answer by id', async () => {
    const save = deferred<string>();
    installFakeBridge(() => save.promise);
    const onGenerated = vi.fn();
    render(<ThumbnailQueue models={[stl('a'), stl('b')]} onGenerated={onGenerated} />);
    expect(await current()).toBe('a');
    await act(async () => renders[0]!.onDone(Promise.resolve('data:image/png;base64,A')));
    expect(await current()).toBe('b');
    await act(async () => save.resolve('/a.png'));
    await waitFor(() => expect(onGenerated).toHaveBeenCalledWith('a', '/a.png'));
  });

  it('takes the next model while the picture is still encoded, and saves it once encoded', async () => {
    const { invoke } = installFakeBridge(async (_cmd, args) => `/vault/${String(args.modelId)}.png`);
    const onGenerated = vi.fn();
    render(<ThumbnailQueue models={[stl('a'), stl('b'), stl('c')]} onGenerated={onGenerated} />);
    const encodingA = deferred<string | undefined>();
    const encodingB = deferred<string | undefined>();
    expect(await current()).toBe('a');
    await act(async () => renders[0]!.onDone(encodingA.promise));
    expect(await current()).toBe('b');
    await act(async () => renders[1]!.onDone(encodingB.promise));
    expect(await current()).toBe('c');
    expect(invoke).not.toHaveBeenCalled();
    // An encoding that failed stores nothing; the other is saved when it ends.
    await act(async () => encodingB.resolve(undefined));
    await act(async () => encodingA.resolve('data:image/png;base64,A'));
    expect(invoke.mock.calls.map((c) => c[1])).toEqual([{ modelId: 'a', base64Data: 'data:image/png;base64,A' }]);
    await waitFor(() => expect(onGenerated.mock.calls).toEqual([['a', '/vault/a.png']]));
  });

  it('hands the stored paths to the page together, once the user has paused typing', async () => {
    const { invoke } = installFakeBridge(async (_cmd, args) => `/vault/${String(args.modelId)}.png`);
    const onGenerated = vi.fn();
    render(<ThumbnailQueue models={[stl('a'), stl('b'), stl('c')]} onGenerated={onGenerated} />);
    expect(await current()).toBe('a');
    fireEvent.keyDown(window, { key: 'x' });
    await act(async () => renders[0]!.onDone(Promise.resolve('data:image/png;base64,A')));
    await waitFor(() => expect(invoke).toHaveBeenCalledTimes(1));
    // Models rendered before the typing began; their saves answer during it.
    expect(onGenerated).not.toHaveBeenCalled();
    await waitFor(() => expect(onGenerated.mock.calls).toEqual([['a', '/vault/a.png']]), { timeout: 3_000 });
  });

  it('sends nothing for a render without a picture and never tries that model again', async () => {
    const { invoke } = installFakeBridge(async () => '/x.png');
    const { rerender } = render(<ThumbnailQueue models={[stl('broken')]} onGenerated={() => {}} />);
    expect(await current()).toBe('broken');
    await act(async () => renders[0]!.onDone());
    rerender(<ThumbnailQueue models={[stl('broken')]} onGenerated={() => {}} />);
    rerender(<ThumbnailQueue models={[stl('other'), stl('broken')]} onGenerated={() => {}} />);
    expect(await current()).toBe('other');
    expect(invoke).not.toHaveBeenCalled();
  });

  it('does not stop the current render when the list changes, and stores its picture', async () => {
    installFakeBridge(async () => '/a.png');
    const onGenerated = vi.fn();
    const { rerender } = render(<ThumbnailQueue models={[stl('a'), stl('b')]} onGenerated={onGenerated} />);
    expect(await current()).toBe('a');
    rerender(<ThumbnailQueue models={[stl('b')]} onGenerated={onGenerated} />);
    expect(await current()).toBe('a');
    await act(async () => renders[0]!.onDone(Promise.resolve('data:image/png;base64,A')));
    await waitFor(() => expect(onGenerated).toHaveBeenCalledWith('a', '/a.png'));
    expect(await current()).toBe('b');
  });

  it('writes a failed save to the console and goes on', async () => {
    installFakeBridge(async () => Promise.reject('Query returned no rows'));
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const onGenerated = vi.fn();
    render(<ThumbnailQueue models={[stl('a'), stl('b')]} onGenerated={onGenerated} />);
    await current();
    await act(async () => renders[0]!.onDone(Promise.resolve('data:image/png;base64,A')));
    expect(error).toHaveBeenCalledWith('Thumbnail save failed:', 'Query returned no rows');
    expect(onGenerated).not.toHaveBeenCalled();
    expect(await current()).toBe('b');
  });

  it('renders nothing when no model needs a thumbnail', async () => {
    const { container } = render(
      <ThumbnailQueue
        models={[stl('a', { thumbnail_path: '/a.png' }), model({ extension: 'svg' })]}
        onGenerated={() => {}}
      />,
    );
    await act(async () => {});
    expect(container).toBeEmptyDOMElement();
  });
});
