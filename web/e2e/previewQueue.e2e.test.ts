// End-to-end tests of the 3D preview and the page's thumbnail queue working
// at the same time, in the application window on the machine's own GL (Mesa's
// software rasterizer without a GPU). Every model starts without a thumbnail,
// so the queue has work whenever a preview is opened.

import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { bigStl } from './bigModels';
import {
  allModels,
  makeHome,
  removeHome,
  startApp,
  testdataDir,
  waitForSelector,
  waitForValue,
  webProcessPid,
  type App,
} from './harness';
import { seedVault, type Seed } from './seedVault';

const mesh = (rel: string) => join(testdataDir, 'meshes', rel);
const CORPUS = [
  'stl/trimesh/20mm-xyz-cube.stl',
  'stl/trimesh/7_8ths_cube.stl',
  'stl/trimesh/angle_block.STL',
  'stl/trimesh/busted.STL',
  'stl/trimesh/featuretype.STL',
  'stl/trimesh/idler_riser.STL',
  'stl/trimesh/plate_holes.STL',
  'stl/trimesh/unit_sphere.STL',
  'obj/trimesh/box.obj',
  'obj/trimesh/ico4.obj',
  'obj/trimesh/rabbit.obj',
];

/** `count` models copied from the corpus, ids `${prefix}0`…, none with a thumbnail. */
function corpusModels(prefix: string, count: number): Seed[] {
  return Array.from({ length: count }, (_, i) => {
    const file = CORPUS[i % CORPUS.length]!;
    const extension = file.slice(file.lastIndexOf('.') + 1).toLowerCase();
    return { id: `${prefix}${i}`, name: `${prefix} ${i}`, category: 'THREE_D', extension, from: mesh(file) };
  });
}

const missing = async (app: App) => (await allModels(app)).filter((m) => !m.thumbnail_path).length;

async function openLibrary(app: App): Promise<void> {
  await app.driver.get('kelvane://localhost/models');
  await waitForSelector(app, '[data-testid="library-count"]', true, 20_000);
  await waitForSelector(app, '[data-testid="library-loading"]', false, 20_000);
}

/** Clicks a model's card from the page itself (the card may be redrawn as pictures arrive). */
async function select(app: App, id: string): Promise<void> {
  await waitForValue(
    app,
    `the card of ${id}`,
    () =>
      app.run<boolean>(
        `(id) => {
      const card = document.querySelector('[data-testid="model-card"][data-model-id="' + id + '"]');
      card?.click();
      return !!card;
    }`,
        id,
      ),
    (clicked) => clicked,
  );
}

interface PreviewState {
  shown: string | null;
  failure: string | null;
}
const previewState = (app: App) =>
  app.run<PreviewState>(`() => {
    const box = document.querySelector('[data-testid="model-preview-3d"]');
    return { shown: box?.getAttribute('data-model-shown') ?? null, failure: box?.querySelector('[role="alert"]')?.textContent ?? null };
  }`);

/** Waits until the open preview has drawn the file at `path` (and shows no failure). */
async function waitDrawn(app: App, path: string, timeout = 60_000): Promise<void> {
  const state = await waitForValue(
    app,
    `the preview of ${path}`,
    () => previewState(app),
    (s) => s.shown === path || s.failure !== null,
    timeout,
  );
  expect(state.failure).toBeNull();
}

async function closePanel(app: App): Promise<void> {
  await app.run(`() => document.querySelector('[data-testid="model-detail-panel"] [aria-label="Close"]')?.click()`);
  await waitForSelector(app, '[data-testid="model-detail-panel"]', false, 10_000);
}

describe('a preview while the thumbnail queue runs', () => {
  let app: App;
  const home = makeHome('preview-queue');
  const seeds = corpusModels('part', 30);
  let paths: Map<string, string>;

  beforeAll(async () => {
    paths = seedVault(home, seeds);
    app = await startApp({ home });
  });

  afterAll(async () => {
    await app?.close();
    await removeHome(home);
  });

  it('shows a model whose own thumbnail is pending, and the queue finishes behind it', async () => {
    await openLibrary(app);
    // The oldest model is the queue's last: its thumbnail is still to come.
    await select(app, 'part0');
    await waitDrawn(app, paths.get('part0')!);
    await waitForValue(
      app,
      'every thumbnail made',
      () => missing(app),
      (n) => n === 0,
      120_000,
    );
    // The preview went on drawing: still shown, no failure.
    expect(await previewState(app)).toEqual({ shown: paths.get('part0'), failure: null });
    await app.screenshot('preview-during-queue');
  }, 240_000);

  it('draws a model opened after the queue has finished and gone quiet', async () => {
    await closePanel(app);
    // Long enough for whatever the queue does once it has no more work.
    await new Promise((r) => setTimeout(r, 5_000));
    for (const id of ['part3', 'part9']) {
      await select(app, id);
      await waitDrawn(app, paths.get(id)!);
    }
  }, 180_000);
});

describe('opening, switching and closing previews while the queue runs', () => {
  let app: App;
  const home = makeHome('preview-cycles');
  // Larger models keep the queue busy through the cycles below; they are the
  // oldest, so the queue comes to them last and the previews show the small
  // ones of the first rows.
  const heavy = Array.from({ length: 24 }, (_, i): Seed => ({
    id: `heavy${i}`,
    name: `Heavy ${i}`,
    category: 'THREE_D',
    extension: 'stl',
    from: bigStl(40_000 + 2_000 * i),
  }));
  const seeds = [...heavy, ...corpusModels('part', 11)];
  let paths: Map<string, string>;

  beforeAll(async () => {
    paths = seedVault(home, seeds);
    app = await startApp({ home });
  });

  afterAll(async () => {
    await app?.close();
    await removeHome(home);
  });

  it('survives 20 cycles of open, switch, edit, close and leaving the page, in the same web process', async () => {
    const pid = webProcessPid(app.appPid);
    expect(pid).toBeGreaterThan(0);
    await openLibrary(app);
    // Newest first, as the page lists them; the cycles use the first rows,
    // which the grid has on screen.
    const ids = seeds.map((s) => s.id).reverse();
    const ON_SCREEN = 8;
    let pendingAtStart = 0;
    for (let cycle = 0; cycle < 20; cycle++) {
      const a = ids[(cycle * 3) % ON_SCREEN]!;
      const b = ids[(cycle * 3 + 1) % ON_SCREEN]!;
      await select(app, a);
      if (cycle === 0) pendingAtStart = await missing(app);
      // Switch before the first model has drawn, then let the second draw.
      await select(app, b);
      await waitDrawn(app, paths.get(b)!);
      if (cycle % 5 === 1) {
        // The Edit dialog over the preview, then back.
        await app.run(
          `() => document.querySelector('[data-testid="model-detail-panel"] [aria-label="Edit"]')?.click()`,
        );
        await waitForSelector(app, '[role="dialog"]', true, 10_000);
        await app.run(`() => document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }))`);
        await waitForSelector(app, '[role="dialog"]', false, 10_000);
        expect((await previewState(app)).failure).toBeNull();
      }
      if (cycle % 5 === 3) {
        // New models arrive while a preview is open; leaving the page and
        // coming back lists them and starts a fresh queue.
        const arriving = corpusModels(`new${cycle}x`, 2);
        seedVault(home, arriving, { after: 1_000 + cycle * 10 }).forEach((path, id) => paths.set(id, path));
        ids.unshift(...arriving.map((s) => s.id).reverse());
        await app.driver.get('kelvane://localhost/settings');
        await openLibrary(app);
        continue;
      }
      await closePanel(app);
    }
    // The loop ran while the queue had work.
    expect(pendingAtStart).toBeGreaterThan(0);
    await waitForValue(
      app,
      'every thumbnail made',
      () => missing(app),
      (n) => n === 0,
      180_000,
    );
    // After the queue, a preview still draws.
    await select(app, ids[2]!);
    await waitDrawn(app, paths.get(ids[2]!)!);
    expect(webProcessPid(app.appPid)).toBe(pid);
  }, 420_000);
});
