import { act, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeFiles } from '@/components/model-detail/testing';
import { model } from '@/testing/models';
import type { ThumbnailAnswer, ThumbnailMessage, ThumbnailRequest } from './thumbnailProtocol';

/** A stand-in for the thumbnail worker that the test answers by hand. */
class FakeWorker {
  static made: FakeWorker[] = [];
  onmessage: ((e: { data: ThumbnailAnswer }) => void) | null = null;
  onerror: ((e: { preventDefault: () => void }) => void) | null = null;
  requests: Array<{ request: ThumbnailRequest; transfer: Transferable[] }> = [];
  /** Rest messages received. */
  rests = 0;
  terminated = false;
  constructor() {
    FakeWorker.made.push(this);
  }
  postMessage(message: ThumbnailMessage, transfer: Transferable[] = []) {
    if ('rest' in message) this.rests += 1;
    else this.requests.push({ request: message, transfer });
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
  it('hands the file over to one worker for a run of models, and lets it rest once idle, never ending it', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const releaseMemory = vi.fn();
    vi.stubGlobal('__KELVANE__', { releaseMemory });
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
    expect(worker.rests).toBe(0); // still drawing
    worker.answer({ error: 'The STL file holds no triangles' });
    expect(await second.result).toBeUndefined();
    vi.advanceTimersByTime(1_999);
    expect(worker.rests).toBe(0);
    vi.advanceTimersByTime(1);
    expect(worker.rests).toBe(1);
    expect(worker.terminated).toBe(false);
    // Once it has let its renderer go, what the run freed is handed back, once.
    expect(releaseMemory).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1_000);
    expect(releaseMemory).toHaveBeenCalledTimes(1);

    // A later run wakes the same worker; a run that starts before the hand-back waits for none.
    const third = captureThumbnail(stl('a'));
    expect(await sent(3)).toBe(worker);
    worker.answer({ png: 'data:image/png;base64,CCCC' });
    expect(await third.result).toBe('data:image/png;base64,CCCC');
    expect(FakeWorker.made).toHaveLength(1);
    vi.advanceTimersByTime(2_500);
    expect(worker.rests).toBe(2);
    const fourth = captureThumbnail(stl('b'));
    await sent(4);
    vi.advanceTimersByTime(10_000);
    expect(releaseMemory).toHaveBeenCalledTimes(1);
    worker.answer({ png: 'data:image/png;base64,DDDD' });
    expect(await fourth.result).toBe('data:image/png;base64,DDDD');
  });

  it('leaves the worker of a model given up to finish; the next model goes to another, and the first serves again', async () => {
    const { captureThumbnail } = await jobs();
    const stuck = captureThumbnail(stl('a'));
    const worker = await sent(1);
    stuck.cancel();
    expect(await stuck.result).toBeUndefined();

    const next = captureThumbnail(stl('b'));
    const other = await sent(2);
    expect(other).not.toBe(worker);
    worker.answer({ png: 'data:image/png;base64,late' }); // a late answer goes nowhere
    expect(worker.rests).toBe(1);
    other.answer({ png: 'data:image/png;base64,BBBB' });
    expect(await next.result).toBe('data:image/png;base64,BBBB');

    // With the second one given up too, the first, free again, takes the next model.
    const again = captureThumbnail(stl('a'));
    expect(await sent(3)).toBe(other);
    again.cancel();
    const last = captureThumbnail(stl('b'));
    for (let i = 0; i < 500 && worker.requests.length < 2; i++) await new Promise((resolve) => setImmediate(resolve));
    expect(worker.requests).toHaveLength(2);
    worker.answer({ png: 'data:image/png;base64,DDDD' });
    expect(await last.result).toBe('data:image/png;base64,DDDD');
    expect(FakeWorker.made).toHaveLength(2);
    expect(FakeWorker.made.some((w) => w.terminated)).toBe(false);
  });

  it('gives no picture for a file that cannot be read, without asking a worker', async () => {
    const { captureThumbnail } = await jobs();
    expect(await captureThumbnail(stl('missing')).result).toBeUndefined();
    expect(FakeWorker.made).toHaveLength(0);
  });

  it('gives no picture when the worker itself fails, and asks a new one for the next model', async () => {
    const { captureThumbnail } = await jobs();
    const job = captureThumbnail(stl('a'));
    const worker = await sent(1);
    let prevented = false;
    worker.onerror?.({ preventDefault: () => (prevented = true) });
    expect(await job.result).toBeUndefined();
    expect(prevented).toBe(true);
    expect(worker.terminated).toBe(false);
    void captureThumbnail(stl('b'));
    expect(await sent(2)).not.toBe(worker);
    expect(worker.requests).toHaveLength(1);
  });

  it('gives no picture when the model cannot be handed over, and still lets the idle worker rest', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const { captureThumbnail } = await jobs();
    const first = captureThumbnail(stl('a'));
    const worker = await sent(1);
    worker.answer({ png: 'data:image/png;base64,AAAA' });
    await first.result;
    const post = worker.postMessage.bind(worker);
    worker.postMessage = (message: ThumbnailMessage, transfer?: Transferable[]) => {
      if (!('rest' in message)) throw new DOMException('The object can not be cloned.', 'DataCloneError');
      post(message, transfer);
    };
    const rests = worker.rests;
    expect(await captureThumbnail(stl('b')).result).toBeUndefined();
    vi.advanceTimersByTime(2_000);
    expect(worker.rests).toBe(rests + 1);
    expect(worker.terminated).toBe(false);
  });
});

describe('ThumbnailRenderer', () => {
  it('reports nothing after 15 seconds without a picture, leaving the stuck worker to finish', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const { default: ThumbnailRenderer } = await import('./ThumbnailRenderer');
    const onDone = vi.fn();
    render(<ThumbnailRenderer model={stl('a')} onDone={onDone} />);
    const worker = await sent(1);
    act(() => vi.advanceTimersByTime(14_999));
    expect(onDone).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(1));
    expect(onDone).toHaveBeenCalledExactlyOnceWith(undefined);
    expect(worker.terminated).toBe(false);
    worker.answer({ png: 'data:image/png;base64,late' });
    expect(onDone).toHaveBeenCalledTimes(1);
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
    expect(again.terminated).toBe(false);
    again.answer({ png: 'data:image/png;base64,late' });
    expect(onDone).toHaveBeenCalledTimes(1);
  });
});
