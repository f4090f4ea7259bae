import { act, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Object3D } from 'three';
import { deferred, fakeFiles } from '@/testing/files';
import { parseStl } from '@/lib/three/stlParse';
import { binaryStl, cubeTriangles } from '@/lib/geometry/meshFixtures';
import { model } from '@/testing/models';
import type { EncodeAnswer, EncodeRequest } from './pngWorker';

// The GL scene is replaced by one that counts the frames it is given and
// checks that two captures never share it.
const fake = vi.hoisted(() => ({
  scenes: [] as unknown[],
  overlapped: false,
  /** When set, the read-back after the third frame waits for it. */
  readGate: null as Promise<void> | null,
}));
vi.mock('./thumbnailScene', () => ({
  ThumbnailScene: class {
    material = {};
    start = { geometries: 0, textures: 0 };
    /** Frames drawn, by the order of the captures. */
    frames: number[] = [];
    private active = false;
    constructor() {
      fake.scenes.push(this);
    }
    counts() {
      return this.start;
    }
    async warmUp() {}
    async capture(_object: Object3D, frame: () => Promise<void>, live: () => boolean) {
      if (this.active) fake.overlapped = true;
      this.active = true;
      const at = this.frames.push(0) - 1;
      try {
        for (let i = 0; i < 3; i++) {
          await frame();
          if (!live()) return null;
          this.frames[at] += 1;
        }
        if (fake.readGate) await fake.readGate;
        if (!live()) return null;
        return {
          pixels: { width: 1, height: 1, data: new Uint8Array([1, 2, 3, 255]) },
          drawn: { geometries: 1, textures: 0 },
        };
      } finally {
        this.active = false;
      }
    }
  },
}));

interface SceneSeen {
  frames: number[];
}
const scenes = () => fake.scenes as SceneSeen[];

/** Workers: the STL parser answers at once; the PNG encoder is answered by the test. */
class FakeWorker {
  static made: FakeWorker[] = [];
  onmessage: ((e: { data: unknown }) => void) | null = null;
  onerror: ((e: { preventDefault: () => void; message: string }) => void) | null = null;
  requests: Array<{ request: EncodeRequest; transfer: Transferable[] }> = [];
  terminated = false;
  constructor(readonly url: URL | string) {
    FakeWorker.made.push(this);
  }
  get encoder() {
    return String(this.url).includes('pngWorker');
  }
  postMessage(message: unknown, transfer: Transferable[] = []) {
    if (!this.encoder) {
      const mesh = parseStl(message as ArrayBuffer);
      queueMicrotask(() => this.onmessage?.({ data: { value: mesh } }));
      return;
    }
    this.requests.push({ request: message as EncodeRequest, transfer });
  }
  terminate() {
    this.terminated = true;
  }
  answer(fields: Partial<EncodeAnswer>) {
    const { id } = this.requests.at(-1)!.request;
    this.onmessage?.({ data: { id, ...fields } });
  }
}
const encoders = () => FakeWorker.made.filter((w) => w.encoder);

/** Animation frames, run by the test. */
let frameQueue: Array<() => void> = [];

const stl = (id: string) => model({ id, extension: 'STL', file_path: `/v/${id}.stl` });
const cube = binaryStl(cubeTriangles(20));

/** The module afresh for each test: it keeps its scene and encoder between jobs. */
const jobs = () => import('./thumbnailJobs');

beforeEach(() => {
  vi.resetModules();
  fake.scenes.length = 0;
  fake.overlapped = false;
  fake.readGate = null;
  FakeWorker.made = [];
  frameQueue = [];
  vi.stubGlobal('Worker', FakeWorker);
  vi.stubGlobal('requestAnimationFrame', (run: () => void) => frameQueue.push(run));
  fakeFiles({ '/v/a.stl': cube, '/v/b.stl': cube, '/v/c.stl': cube });
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

async function settle(): Promise<void> {
  for (let i = 0; i < 20; i++) await new Promise((resolve) => setImmediate(resolve));
}

/** Runs animation frames (the ones asked for meanwhile too) until `done` holds. */
async function framesUntil(done: () => boolean): Promise<void> {
  for (let i = 0; i < 200; i++) {
    await settle();
    if (done()) break;
    const due = frameQueue;
    frameQueue = [];
    for (const run of due) run();
  }
  await settle();
  expect(done()).toBe(true);
}

/** Draws until the encoder has `count` pictures in all; answers the encoder. */
async function encoded(count: number): Promise<FakeWorker> {
  await framesUntil(() => encoders().flatMap((w) => w.requests).length >= count);
  return encoders().at(-1)!;
}

describe('captureThumbnail', () => {
  it('draws every model in one kept scene, three frames each, and has one worker encode the pixels it is handed', async () => {
    const { captureThumbnail } = await jobs();
    const first = captureThumbnail(stl('a'));
    const encoder = await encoded(1);
    const { request, transfer } = encoder.requests[0]!;
    expect(request).toMatchObject({ width: 1, height: 1 });
    expect(transfer).toEqual([request.data.buffer]);
    encoder.answer({ png: 'data:image/png;base64,AAAA' });
    expect(await first.result).toBe('data:image/png;base64,AAAA');

    const second = captureThumbnail(stl('b'));
    expect(await encoded(2)).toBe(encoder);
    encoder.answer({ png: 'data:image/png;base64,BBBB' });
    expect(await second.result).toBe('data:image/png;base64,BBBB');
    expect(scenes()).toHaveLength(1);
    expect(scenes()[0]!.frames).toEqual([3, 3]);
    expect(encoders()).toHaveLength(1);
    expect(encoder.terminated).toBe(false);
  });

  it('hands back the freed heap once, 3 s after the last capture, and not while captures follow', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const releaseMemory = vi.fn();
    vi.stubGlobal('__KELVANE__', { releaseMemory });
    const { captureThumbnail } = await jobs();
    const first = captureThumbnail(stl('a'));
    (await encoded(1)).answer({ png: 'data:image/png;base64,AAAA' });
    await first.result;
    vi.advanceTimersByTime(2_999);
    const second = captureThumbnail(stl('b'));
    vi.advanceTimersByTime(5_000);
    expect(releaseMemory).not.toHaveBeenCalled();
    (await encoded(2)).answer({ png: 'data:image/png;base64,BBBB' });
    await second.result;
    vi.advanceTimersByTime(2_999);
    expect(releaseMemory).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(releaseMemory).toHaveBeenCalledTimes(1);
  });

  it('draws no frame of a model given up, and the next model draws only once the scene is free', async () => {
    const { captureThumbnail } = await jobs();
    const stuck = captureThumbnail(stl('a'));
    await framesUntil(() => (scenes()[0]?.frames[0] ?? 0) >= 1);
    stuck.cancel();
    const next = captureThumbnail(stl('b'));
    const encoder = await encoded(1);
    encoder.answer({ png: 'data:image/png;base64,BBBB' });
    expect(await next.result).toBe('data:image/png;base64,BBBB');
    expect(await stuck.result).toBeUndefined();
    expect(scenes()[0]!.frames).toEqual([1, 3]);
    expect(fake.overlapped).toBe(false);
  });

  it('frees the scene once the pixels are read: the next model draws while the last is encoded, never beside it', async () => {
    const { captureThumbnail } = await jobs();
    const first = captureThumbnail(stl('a'));
    const encoder = await encoded(1);
    const captured = await first.captured;
    expect(captured).toBeDefined();
    const second = captureThumbnail(stl('b'));
    const third = captureThumbnail(stl('c'));
    await encoded(3);
    // Three pictures handed over, none encoded yet; the scene drew them in turn.
    expect(scenes()[0]!.frames).toEqual([3, 3, 3]);
    expect(fake.overlapped).toBe(false);
    const answers = encoder.requests.map((r) => r.request.id);
    for (const [i, id] of answers.entries()) encoder.onmessage?.({ data: { id, png: `data:image/png;base64,${i}` } });
    expect(await captured!.picture).toBe('data:image/png;base64,0');
    expect(await second.result).toBe('data:image/png;base64,1');
    expect(await third.result).toBe('data:image/png;base64,2');
  });

  it('gives no picture, and encodes nothing, for a model given up after its frames but before its pixels are read', async () => {
    const read = deferred<void>();
    fake.readGate = read.promise;
    const { captureThumbnail } = await jobs();
    const job = captureThumbnail(stl('a'));
    await framesUntil(() => (scenes()[0]?.frames[0] ?? 0) >= 3);
    job.cancel();
    read.resolve();
    expect(await job.captured).toBeUndefined();
    expect(await job.result).toBeUndefined();
    fake.readGate = null;
    const next = captureThumbnail(stl('b'));
    const encoder = await encoded(1);
    expect(encoder.requests).toHaveLength(1);
    encoder.answer({ png: 'data:image/png;base64,BBBB' });
    expect(await next.result).toBe('data:image/png;base64,BBBB');
  });

  it('gives no picture for a file that cannot be read, drawing nothing', async () => {
    const { captureThumbnail } = await jobs();
    const job = captureThumbnail(stl('missing'));
    expect(await job.result).toBeUndefined();
    expect(scenes()).toHaveLength(0);
    expect(encoders()).toHaveLength(0);
  });

  it('gives no picture when the encoder fails, and the next picture goes to a new one', async () => {
    const { captureThumbnail } = await jobs();
    const job = captureThumbnail(stl('a'));
    const broken = await encoded(1);
    let prevented = false;
    broken.onerror?.({ preventDefault: () => (prevented = true), message: 'out of memory' });
    expect(await job.result).toBeUndefined();
    expect(prevented).toBe(true);
    const next = captureThumbnail(stl('b'));
    const encoder = await encoded(2);
    expect(encoder).not.toBe(broken);
    encoder.answer({ png: 'data:image/png;base64,BBBB' });
    expect(await next.result).toBe('data:image/png;base64,BBBB');
  });
});

describe('ThumbnailRenderer', () => {
  it('reports nothing after 15 seconds without a picture, and draws no more of the model', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const { default: ThumbnailRenderer } = await import('./ThumbnailRenderer');
    const onDone = vi.fn();
    render(<ThumbnailRenderer model={stl('a')} onDone={onDone} />);
    await framesUntil(() => (scenes()[0]?.frames[0] ?? 0) >= 1);
    act(() => vi.advanceTimersByTime(14_999));
    expect(onDone).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(1));
    expect(onDone).toHaveBeenCalledExactlyOnceWith(undefined);
    await framesUntil(() => frameQueue.length === 0);
    expect(scenes()[0]!.frames).toEqual([1]);
    expect(encoders()).toHaveLength(0);
  });

  it('reports the picture once, as soon as its pixels are read, and gives the model up when removed', async () => {
    const { default: ThumbnailRenderer } = await import('./ThumbnailRenderer');
    const onDone = vi.fn<(picture?: Promise<string | undefined>) => void>();
    const { unmount } = render(<ThumbnailRenderer model={stl('a')} onDone={onDone} />);
    const encoder = await encoded(1);
    await framesUntil(() => onDone.mock.calls.length === 1);
    const picture = onDone.mock.calls[0]![0];
    expect(picture).toBeInstanceOf(Promise);
    // Removed before its encoding ends: the picture still comes.
    unmount();
    encoder.answer({ png: 'data:image/png;base64,CCCC' });
    expect(await picture).toBe('data:image/png;base64,CCCC');

    const second = render(<ThumbnailRenderer model={stl('b')} onDone={onDone} />);
    await framesUntil(() => (scenes()[0]?.frames[1] ?? 0) >= 1);
    second.unmount();
    await framesUntil(() => frameQueue.length === 0);
    expect(scenes()[0]!.frames).toEqual([3, 1]);
    expect(encoder.requests).toHaveLength(1);
    expect(onDone).toHaveBeenCalledTimes(1);
  });
});
