import { act, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeFiles } from '@/components/model-detail/testing';
import { model } from '@/testing/models';
import type { ThumbnailAnswer, ThumbnailRequest } from './thumbnailProtocol';

/** A stand-in for the thumbnail worker that the test answers by hand. */
class FakeWorker {
  static made: FakeWorker[] = [];
  onmessage: ((e: { data: ThumbnailAnswer }) => void) | null = null;
  onerror: ((e: { preventDefault: () => void }) => void) | null = null;
  requests: Array<{ request: ThumbnailRequest; transfer: Transferable[] }> = [];
  terminated = false;
  constructor() {
    FakeWorker.made.push(this);
  }
  postMessage(request: ThumbnailRequest, transfer: Transferable[]) {
    this.requests.push({ request, transfer });
  }
  terminate() {
    this.terminated = true;
  }
  answer(fields: Partial<ThumbnailAnswer>) {
    const { id } = this.requests.at(-1)!.request;
    this.onmessage?.({ data: { id, stats: null, ...fields } });
  }
}

const stl = (id: string) => model({ id, extension: 'STL', file_path: `/v/${id}.stl` });

/** The module afresh for each test: it keeps one worker between jobs. */
const jobs = () => import('./thumbnailJobs');

beforeEach(() => {
  vi.resetModules();
  FakeWorker.made = [];
  vi.stubGlobal('Worker', FakeWorker);
  fakeFiles({ '/v/a.stl': new Uint8Array([1, 2, 3]), '/v/b.stl': new Uint8Array([4]) });
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

/** Waits, without moving the clock, until `count` requests have been sent in all; answers the last worker. */
async function sent(count: number): Promise<FakeWorker> {
  for (let i = 0; i < 500 && FakeWorker.made.flatMap((w) => w.requests).length < count; i++) {
    await new Promise((resolve) => setImmediate(resolve));
  }
  expect(FakeWorker.made.flatMap((w) => w.requests)).toHaveLength(count);
  return FakeWorker.made.at(-1)!;
}

describe('captureThumbnail', () => {
  it('hands the file over to one worker for a run of models, and ends it once idle', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const { captureThumbnail } = await jobs();
    const first = captureThumbnail(stl('a'));
    const worker = await sent(1);
    const { request, transfer } = worker.requests[0]!;
    expect(request).toMatchObject({ extension: 'stl', url: 'asset://localhost/%2Fv%2Fa.stl' });
    expect(new Uint8Array(request.bytes!)).toEqual(new Uint8Array([1, 2, 3]));
    expect(transfer).toEqual([request.bytes]);
    worker.answer({ png: 'data:image/png;base64,AAAA' });
    expect(await first.result).toBe('data:image/png;base64,AAAA');

    // The next model within the grace goes to the same worker.
    vi.advanceTimersByTime(1_999);
    const second = captureThumbnail(stl('b'));
    await sent(2);
    vi.advanceTimersByTime(5_000);
    expect(worker.terminated).toBe(false); // still drawing
    worker.answer({ error: 'The STL file holds no triangles' });
    expect(await second.result).toBeUndefined();
    vi.advanceTimersByTime(1_999);
    expect(worker.terminated).toBe(false);
    vi.advanceTimersByTime(1);
    expect(worker.terminated).toBe(true);
    expect(FakeWorker.made).toHaveLength(1);
  });

  it('ends the worker of a model given up while it draws; the next model gets a fresh one', async () => {
    const { captureThumbnail } = await jobs();
    const stuck = captureThumbnail(stl('a'));
    const worker = await sent(1);
    stuck.cancel();
    expect(worker.terminated).toBe(true);
    expect(await stuck.result).toBeUndefined();
    worker.answer({ png: 'data:image/png;base64,late' }); // a late answer goes nowhere

    const next = captureThumbnail(stl('b'));
    const fresh = await sent(2);
    expect(fresh).not.toBe(worker);
    fresh.answer({ png: 'data:image/png;base64,BBBB' });
    expect(await next.result).toBe('data:image/png;base64,BBBB');
  });

  it('gives no picture for a file that cannot be read, without asking a worker', async () => {
    const { captureThumbnail } = await jobs();
    expect(await captureThumbnail(stl('missing')).result).toBeUndefined();
    expect(FakeWorker.made).toHaveLength(0);
  });

  it('gives no picture when the worker itself fails, and starts a new one for the next model', async () => {
    const { captureThumbnail } = await jobs();
    const job = captureThumbnail(stl('a'));
    const worker = await sent(1);
    let prevented = false;
    worker.onerror?.({ preventDefault: () => (prevented = true) });
    expect(await job.result).toBeUndefined();
    expect(prevented).toBe(true);
    expect(worker.terminated).toBe(true);
    void captureThumbnail(stl('b'));
    expect(await sent(2)).not.toBe(worker);
  });

  it('gives no picture when the model cannot be handed over, and still ends the idle worker', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const { captureThumbnail } = await jobs();
    const first = captureThumbnail(stl('a'));
    const worker = await sent(1);
    worker.answer({ png: 'data:image/png;base64,AAAA' });
    await first.result;
    worker.postMessage = () => {
      throw new DOMException('The object can not be cloned.', 'DataCloneError');
    };
    expect(await captureThumbnail(stl('b')).result).toBeUndefined();
    vi.advanceTimersByTime(2_000);
    expect(worker.terminated).toBe(true);
  });
});

describe('ThumbnailRenderer', () => {
  it('reports nothing after 15 seconds without a picture and ends the stuck worker', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const { default: ThumbnailRenderer } = await import('./ThumbnailRenderer');
    const onDone = vi.fn();
    render(<ThumbnailRenderer model={stl('a')} onDone={onDone} />);
    const worker = await sent(1);
    act(() => vi.advanceTimersByTime(14_999));
    expect(onDone).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(1));
    expect(onDone).toHaveBeenCalledExactlyOnceWith(undefined);
    expect(worker.terminated).toBe(true);
  });

  it('reports the picture once and gives the model up when removed', async () => {
    const { default: ThumbnailRenderer } = await import('./ThumbnailRenderer');
    const onDone = vi.fn();
    const { unmount } = render(<ThumbnailRenderer model={stl('a')} onDone={onDone} />);
    const worker = await sent(1);
    await act(async () => worker.answer({ png: 'data:image/png;base64,CCCC' }));
    expect(onDone).toHaveBeenCalledExactlyOnceWith('data:image/png;base64,CCCC');
    unmount();
    expect(onDone).toHaveBeenCalledTimes(1);

    const second = render(<ThumbnailRenderer model={stl('b')} onDone={onDone} />);
    const again = await sent(2);
    second.unmount();
    expect(again.terminated).toBe(true);
    expect(onDone).toHaveBeenCalledTimes(1);
  });
});
