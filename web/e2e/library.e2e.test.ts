// End-to-end tests of the model library page and the Edit Model dialog in
// the application window, against a vault seeded through the command
// driver with the same HOME. Also measures the page with 10,000 models, and
// scrolling and typing with 5,000 models and their thumbnails.

import { spawnSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { By, until, type WebElement } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { invokeBinary, runDriver, screensDir, startApp, testdataDir, type App, type SeedLine } from './harness';
import { seedLargeVault, tinyPng } from './largeVault';

interface SeededModel {
  id: string;
  name: string;
  project_id: string | null;
}

// Runs `lines` through the command driver in one go; every answer must be ok.
function invokeEach<T>(home: string, lines: SeedLine[]): T[] {
  return runDriver(home, lines).map((answer, i) => {
    if (!('ok' in answer)) throw new Error(`${lines[i].cmd} failed: ${JSON.stringify(answer.err)}`);
    return answer.ok as T;
  });
}

// The small vault of the behaviour tests, imported through the command
// driver: the project "Castle Set" of three 3D models (the middle one with a
// stored thumbnail), two solo 3D models, a solo SVG and an OTHER file.
function seedSmallVault(home: string) {
  const src = mkdtempSync(join(tmpdir(), 'kelvane-library-src-'));
  const stl = join(testdataDir, 'meshes', 'stl', 'trimesh', 'soup.stl');
  const svg = join(testdataDir, 'drawings', 'svg', 'trimesh', 'polygon.svg');
  const file = (name: string, from?: string) => {
    const path = join(src, name);
    if (from) copyFileSync(from, path);
    else writeFileSync(path, 'notes\n');
    return path;
  };
  const [project] = invokeEach<{ id: string }>(home, [{ cmd: 'create_project', args: { name: 'Castle Set' } }]);
  const inProject = (name: string, path: string): SeedLine => ({
    cmd: 'import_file_to_project',
    args: { projectId: project.id, filePath: path, name, description: null, makerCategory: null },
  });
  const solo = (name: string, path: string, makerCategory: string | null): SeedLine => ({
    cmd: 'import_model',
    args: { filePath: path, name, description: null, makerCategory },
  });
  const [tower, wall, gate, notes, sign, bracket, gear] = invokeEach<SeededModel>(home, [
    inProject('Tower', file('tower.stl', stl)),
    inProject('Wall', file('wall.stl', stl)),
    inProject('Gate', file('gate.stl', stl)),
    solo('Notes', file('notes.txt'), null),
    solo('Door Sign', file('door-sign.svg', svg), 'tool'),
    solo('Shelf Bracket', file('shelf-bracket.stl', stl), 'replacement'),
    solo('Gear Wheel', file('gear-wheel.stl', stl), 'mechanical'),
  ]);
  invokeEach(home, [{ cmd: 'save_thumbnail', args: { modelId: wall.id, base64Data: tinyPng } }]);
  rmSync(src, { recursive: true, force: true });
  return { project, tower, wall, gate, notes, sign, bracket, gear };
}

const pageUrl = 'kelvane://localhost/models';

async function openLibrary(app: App): Promise<void> {
  await app.driver.get(pageUrl);
  await waitFor(app, '[data-testid="library-count"]', true, 20_000);
  await waitLoaded(app);
}

// Counts the elements matching `selector` in the page. Polling through a
// script avoids stale handles while React replaces the elements.
async function countOf(app: App, selector: string): Promise<number> {
  return app.run<number>('(selector) => document.querySelectorAll(selector).length', selector);
}

async function waitFor(app: App, selector: string, present: boolean, ms = 10_000): Promise<void> {
  await app.driver.wait(async () => (await countOf(app, selector)) > 0 === present, ms, `waiting for ${selector}`);
}

async function waitLoaded(app: App): Promise<void> {
  await waitFor(app, '[data-testid="library-loading"]', false, 20_000);
}

async function countText(app: App): Promise<string> {
  return app.run<string>(`() => document.querySelector('[data-testid="library-count"]')?.textContent ?? ''`);
}

async function waitCount(app: App, text: string): Promise<void> {
  await app.driver.wait(async () => (await countText(app)) === text, 10_000, `count line never read ${text}`);
  await waitLoaded(app);
}

async function card(app: App, id: string): Promise<WebElement> {
  return app.driver.findElement(By.css(`[data-testid="model-card"][data-model-id="${id}"]`));
}

// Waits until the card has stood still for a tenth of a second: a click
// computes its point before it is dispatched, and a grid that is still being
// laid out moves the card away from that point.
async function steady(app: App, id: string): Promise<void> {
  const rect = () =>
    app.run<string>(
      `(id) => JSON.stringify(document.querySelector('[data-testid="model-card"][data-model-id="' + id + '"]')?.getBoundingClientRect())`,
      id,
    );
  let last = await rect();
  await app.driver.wait(async () => {
    await app.driver.sleep(100);
    const now = await rect();
    const still = now === last;
    last = now;
    return still;
  }, 15_000);
}

// The card's text as laid out in the document (WebDriver's visible-text rule
// leaves out the ellipsis-cut name line in this engine).
async function cardText(app: App, id: string): Promise<string> {
  return app.run<string>(
    `(id) => document.querySelector('[data-testid="model-card"][data-model-id="' + id + '"]')?.textContent ?? ''`,
    id,
  );
}

// The model id of the card that carries the project's name.
async function projectCardId(app: App): Promise<string> {
  return app.run<string>(
    `() => [...document.querySelectorAll('[data-testid="model-card"]')].find((e) => e.textContent.includes('Castle Set'))?.dataset.modelId ?? ''`,
  );
}

async function cardIds(app: App): Promise<string[]> {
  return app.run<string[]>(
    `() => [...document.querySelectorAll('[data-testid="model-card"], [data-testid="model-row"]')].map((e) => e.dataset.modelId)`,
  );
}

// Chooses an entry of a card's menu (the menu button shows while hovered).
async function cardMenu(app: App, id: string, entry: string): Promise<void> {
  const tile = await card(app, id);
  await app.driver.actions().move({ origin: tile }).perform();
  await tile.findElement(By.css('[data-testid="model-card-menu"]')).click();
  await tile.findElement(By.xpath(`.//button[@role="menuitem"][normalize-space()="${entry}"]`)).click();
}

// Wraps the page's fetch so that the arguments of every command request
// (a POST to ipc://localhost/<command>) are kept in window.__libraryCalls.
async function recordCalls(app: App): Promise<void> {
  await app.run(`() => {
    const original = window.fetch;
    window.__libraryCalls = [];
    window.fetch = function (input, init) {
      const url = String(input);
      if (url.startsWith('ipc://localhost/') && init && typeof init.body === 'string') {
        window.__libraryCalls.push([decodeURIComponent(url.slice(16)), JSON.parse(init.body)]);
      }
      return original.apply(this, arguments);
    };
  }`);
}

async function searchesSent(app: App): Promise<unknown[]> {
  return app.run<unknown[]>(
    `() => window.__libraryCalls.filter(([cmd]) => cmd === 'get_models').map(([, args]) => args.search)`,
  );
}

describe('the model library page', () => {
  let app: App;
  let home: string;
  let seeded: ReturnType<typeof seedSmallVault>;

  beforeAll(async () => {
    home = mkdtempSync(join(tmpdir(), 'kelvane-library-'));
    seeded = seedSmallVault(home);
    app = await startApp({ home });
    await openLibrary(app);
  });

  afterAll(async () => {
    await app?.close();
    rmSync(home, { recursive: true, force: true });
  });

  it('lists the 3D models gathered by project; the type switch shows laser files; OTHER never shows', async () => {
    await waitCount(app, '3 projects · 5 files');
    const ids = await cardIds(app);
    expect(ids).toHaveLength(3);
    expect(ids).toEqual(expect.arrayContaining([seeded.gear.id, seeded.bracket.id]));
    expect(ids).not.toContain(seeded.notes.id);
    // The project's card stands for a model of the project that has a
    // thumbnail (the page may render thumbnails of the others meanwhile).
    const shown = await projectCardId(app);
    expect([seeded.tower.id, seeded.wall.id, seeded.gate.id]).toContain(shown);
    const represented = await app.invoke<{ thumbnail_path: string | null }>('get_model', { id: shown });
    expect(represented.thumbnail_path).toBeTruthy();
    const projectCard = await cardText(app, shown);
    expect(projectCard).toContain('Castle Set');
    expect(projectCard).toContain('3 files');

    await app.driver.findElement(By.xpath('//button[contains(., "Laser & Cut Models")]')).click();
    await waitCount(app, '1 project · 1 file');
    expect(await cardIds(app)).toEqual([seeded.sign.id]);

    await app.driver.findElement(By.xpath('//button[contains(., "3D Models")]')).click();
    await waitCount(app, '3 projects · 5 files');
  });

  it('narrows by the search text as typed and sends null once the field is cleared', async () => {
    await recordCalls(app);
    const field = await app.driver.findElement(By.css('[data-testid="library-search"]'));
    await field.sendKeys('gear');
    await waitCount(app, '1 project · 1 file');
    expect(await cardIds(app)).toEqual([seeded.gear.id]);
    await app.driver.findElement(By.css('button[aria-label="Clear search"]')).click();
    await waitCount(app, '3 projects · 5 files');
    expect(await field.getAttribute('value')).toBe('');
    const sent = await searchesSent(app);
    expect(sent.slice(0, 4)).toEqual(['g', 'ge', 'gea', 'gear']);
    expect(sent.at(-1)).toBeNull();
  });

  it('"Tools" lists the models of maker category replacement', async () => {
    await app.driver.findElement(By.xpath('//button[normalize-space()="Tools"]')).click();
    await waitCount(app, '1 project · 1 file');
    expect(await cardIds(app)).toEqual([seeded.bracket.id]);
    await app.driver.findElement(By.xpath('//button[normalize-space()="All"]')).click();
    await waitCount(app, '3 projects · 5 files');
  });

  it('a solo card toggles the selection and the detail panel', async () => {
    const panels = () => countOf(app, '[data-testid="model-detail-panel"]');
    // Read in one go: the grid lays its rows out anew (new elements) when the
    // panel narrows it to fewer columns.
    const selectedNow = () =>
      app.run<string | undefined>(
        `(id) => document.querySelector('[data-testid="model-card"][data-model-id="' + id + '"]')?.dataset.selected`,
        seeded.bracket.id,
      );
    await (await card(app, seeded.bracket.id)).click();
    // The panel arrives with its own script and narrows the grid; the second
    // click must wait for it, or it lands where the card stood before.
    await app.driver.wait(async () => (await selectedNow()) === 'true' && (await panels()) === 1, 15_000);
    await steady(app, seeded.bracket.id);
    await (await card(app, seeded.bracket.id)).click();
    await app.driver.wait(async () => (await selectedNow()) === 'false' && (await panels()) === 0, 15_000);
  });

  it('a project card opens its project page', async () => {
    // The grid goes back to more columns once the panel has closed.
    const id = await projectCardId(app);
    await steady(app, id);
    await (await card(app, id)).click();
    await app.driver.wait(
      async () => (await app.run<string>('() => location.pathname')) === `/projects/${seeded.project.id}`,
      5_000,
    );
    await openLibrary(app);
  });

  it('the dialog saves name, description, category and tags, and the card shows the new name', async () => {
    await cardMenu(app, seeded.gear.id, 'Edit');
    const dialog = await app.driver.wait(until.elementLocated(By.css('[role="dialog"][aria-label="Edit Model"]')), 5_000);
    const name = await dialog.findElement(By.xpath('.//label[normalize-space()="Name"]/following::input[1]'));
    expect(await name.getAttribute('value')).toBe('Gear Wheel');
    await name.clear();
    await name.sendKeys('Spur Gear');
    await dialog.findElement(By.css('#edit-description')).sendKeys('Twenty teeth');
    await dialog.findElement(By.xpath('.//button[contains(., "Functional")]')).click();
    const tags = await dialog.findElement(By.css('#edit-tag-input'));
    await tags.sendKeys('  Big  Gear ', '\uE007');
    await tags.sendKeys('PLA,');
    await app.screenshot('library-edit-dialog');
    await dialog.findElement(By.xpath('.//button[normalize-space()="Save"]')).click();
    await waitFor(app, '[role="dialog"]', false);

    await app.driver.wait(async () => (await cardText(app, seeded.gear.id)).includes('Spur Gear'), 5_000);
    const stored = await app.invoke<{ name: string; description: string; maker_category: string }>('get_model', {
      id: seeded.gear.id,
    });
    expect([stored.name, stored.description, stored.maker_category]).toEqual(['Spur Gear', 'Twenty teeth', 'functional']);
    const storedTags = await app.invoke<{ name: string }[]>('get_model_tags', { modelId: seeded.gear.id });
    expect(storedTags.map((t) => t.name)).toEqual(['big-gear', 'pla']);
  });

  it('delete asks first; declining keeps the card, accepting removes it and closes its panel', async () => {
    const panels = () => countOf(app, '[data-testid="model-detail-panel"]');
    await (await card(app, seeded.bracket.id)).click();
    await app.driver.wait(async () => (await panels()) === 1, 5_000);
    // The panel narrows the grid to fewer columns, laid out anew.
    await steady(app, seeded.bracket.id);

    await cardMenu(app, seeded.bracket.id, 'Delete');
    let prompt = await app.driver.wait(until.alertIsPresent(), 5_000);
    expect(await prompt.getText()).toBe('Delete "Shelf Bracket"? This cannot be undone.');
    await prompt.dismiss();
    expect(await cardIds(app)).toContain(seeded.bracket.id);
    expect(await panels()).toBe(1);

    await cardMenu(app, seeded.bracket.id, 'Delete');
    prompt = await app.driver.wait(until.alertIsPresent(), 5_000);
    await prompt.accept();
    await app.driver.wait(async () => !(await cardIds(app)).includes(seeded.bracket.id), 5_000);
    expect(await panels()).toBe(0);
    const left = await app.invoke<{ id: string }[]>('get_models', {
      category: null, extension: null, projectId: null, tagId: null, search: null, makerCategory: null,
    });
    expect(left.map((m) => m.id)).not.toContain(seeded.bracket.id);
  });

  it('screenshots of the grid and the list in both themes', async () => {
    for (const theme of ['light', 'dark']) {
      await app.run(`(theme) => localStorage.setItem('theme', theme)`, theme);
      await openLibrary(app);
      await app.screenshot(`library-grid-${theme}`);
      await app.driver.findElement(By.css('button[aria-label="List view"]')).click();
      await waitFor(app, '[data-testid="model-row"]', true);
      await app.screenshot(`library-list-${theme}`);
    }
    await app.run(`() => localStorage.setItem('theme', 'light')`);
  });
});

// Time since the navigation started until a frame shows a model card (an
// upper bound: the script may start after the card appeared).
const firstCardScript = `() => new Promise((resolve) => {
  const check = () => {
    if (document.querySelector('[data-testid="model-card"]')) resolve(performance.now());
    else requestAnimationFrame(check);
  };
  check();
})`;

// Types `text` into the search field one character every `interval` ms, as
// input events. Gives the delay from each keystroke to the next frame, the
// longest gap between frames while typing, and the time from the last
// keystroke until its answer is shown.
const typingScript = `async (text, interval, expected) => {
  const field = document.querySelector('[data-testid="library-search"]');
  const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
  const frame = () => new Promise((r) => requestAnimationFrame(r));
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  let running = true, last = performance.now(), longestGap = 0;
  const tick = (t) => { longestGap = Math.max(longestGap, t - last); last = t; if (running) requestAnimationFrame(tick); };
  requestAnimationFrame(tick);
  const toFrame = [];
  let lastKey = 0;
  for (let i = 1; i <= text.length; i++) {
    lastKey = performance.now();
    setValue.call(field, text.slice(0, i));
    field.dispatchEvent(new Event('input', { bubbles: true }));
    await frame();
    toFrame.push(performance.now() - lastKey);
    await sleep(interval);
  }
  // Earlier answers may clear the placeholders first; wait for the last one.
  const countLine = () => document.querySelector('[data-testid="library-count"]').textContent;
  const deadline = performance.now() + 30000;
  while ((countLine() !== expected || document.querySelector('[data-testid="library-loading"]')) && performance.now() < deadline) await sleep(2);
  await frame();
  const settled = performance.now() - lastKey;
  running = false;
  return { toFrame, longestGap, settled, count: countLine() };
}`;

const allModels = { category: null, extension: null, projectId: null, tagId: null, search: null, makerCategory: null };

// The reference of the same run: the command driver answering get_models
// without a window (start-up, query and JSON of every row), median of 5.
function driverGetModelsMs(home: string): number {
  const times: number[] = [];
  for (let i = 0; i < 5; i++) {
    const t0 = process.hrtime.bigint();
    const run = spawnSync(invokeBinary, [], {
      input: JSON.stringify({ cmd: 'get_models', args: allModels }) + '\n',
      env: { ...process.env, HOME: home },
      maxBuffer: 1 << 28,
    });
    if (run.status !== 0) throw new Error('kelvane-invoke failed');
    times.push(Number(process.hrtime.bigint() - t0) / 1e6);
  }
  return times.sort((a, b) => a - b)[2];
}

// Mostly a measurement (bench/library-page/run.sh sets KELVANE_E2E_HEAVY=1).
describe.skipIf(!process.env.KELVANE_E2E_HEAVY)('the library page with 10,000 models', () => {
  let app: App;
  let home: string;
  const count = 10_000;

  beforeAll(async () => {
    home = mkdtempSync(join(tmpdir(), 'kelvane-library-big-'));
    seedLargeVault(home, { models: count, projects: 400, perProject: 4, fullThumbnails: false });
    app = await startApp({ home });
    // The typing run can take long on a busy machine.
    await app.driver.manage().setTimeouts({ script: 180_000 });
  });

  afterAll(async () => {
    await app?.close();
    rmSync(home, { recursive: true, force: true });
  });

  it('keeps only the visible tiles in the document and records load and typing figures', async () => {
    const driverMs = driverGetModelsMs(home);
    // The bare command, timed in the page: native query, transfer and parse.
    const answer = await app.run<{ ms: number; n: number }>(`async () => {
      const t0 = performance.now();
      const list = await window.__KELVANE__.invoke('get_models', {
        category: null, extension: null, projectId: null, tagId: null, search: null, makerCategory: null,
      });
      return { ms: performance.now() - t0, n: list.length };
    }`);
    expect(answer.n).toBe(count);

    await app.driver.get(pageUrl);
    const firstCard = await app.run<number>(firstCardScript);
    // 400 projects of four models and 8,400 solo models.
    await waitCount(app, '8800 projects · 10000 files');
    const inDocument = (await cardIds(app)).length;
    expect(inDocument).toBeGreaterThan(0);
    expect(inDocument).toBeLessThan(200);
    await app.screenshot('library-10000-grid');

    const typing = await app.run<{ toFrame: number[]; longestGap: number; settled: number; count: string }>(
      typingScript,
      'Part 99',
      120,
      '99 projects · 111 files',
    );
    expect(typing.count).toBe('99 projects · 111 files');

    await app.driver.findElement(By.css('button[aria-label="Clear search"]')).click();
    await waitCount(app, '8800 projects · 10000 files');
    await app.driver.findElement(By.css('button[aria-label="List view"]')).click();
    await waitFor(app, '[data-testid="model-row"]', true);
    const rows = (await cardIds(app)).length;
    expect(rows).toBeLessThan(200);
    const scroll = await app.run<{ ms: number; rows: number }>(`async () => {
      const el = document.querySelector('[data-testid="library-content"]');
      const t0 = performance.now();
      el.scrollTop = el.scrollHeight;
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      return { ms: performance.now() - t0, rows: document.querySelectorAll('[data-testid="model-row"]').length };
    }`);
    expect(scroll.rows).toBeLessThan(200);

    const figures = {
      driver_get_models_ms: Math.round(driverMs),
      page_get_models_ms: Math.round(answer.ms),
      first_card_ms: Math.round(firstCard),
      tiles_in_document: inDocument,
      rows_in_document: rows,
      keystroke_to_frame_ms: typing.toFrame.map(Math.round),
      longest_frame_gap_while_typing_ms: Math.round(typing.longestGap),
      last_keystroke_to_result_ms: Math.round(typing.settled),
      jump_to_end_of_list_ms: Math.round(scroll.ms),
    };
    console.log(`library page, ${count} models: ${JSON.stringify(figures)}`);
    mkdirSync(screensDir, { recursive: true });
    writeFileSync(join(screensDir, 'library-10000.json'), JSON.stringify(figures, null, 2));
  }, 300_000);
});

// Scrolls the library content by `px` every frame for `frames` frames from
// the top and gives the intervals between frames and, per frame, the script
// time of the scroll handling (the page's scroll listeners, which render the
// rows that come into view). `css`, when given, is put into the page for the
// run (to find where the frame time goes by taking one cost away at a time).
const scrollScript = `async (px, frames, css) => {
  const el = document.querySelector('[data-testid="library-content"]');
  const frame = () => new Promise((r) => requestAnimationFrame(r));
  let style = null;
  if (css) { style = document.createElement('style'); style.textContent = css; document.head.append(style); }
  el.scrollTop = 0;
  for (let i = 0; i < 10; i++) await frame();
  let started = 0, script = 0;
  const before = () => { started = performance.now(); };
  const after = () => { script += performance.now() - started; };
  document.addEventListener('scroll', before, true);
  el.addEventListener('scroll', after);
  const deltas = [], scripts = [];
  let last = await frame();
  for (let i = 0; i < frames; i++) {
    script = 0;
    el.scrollTop += px;
    const t = await frame();
    deltas.push(t - last);
    scripts.push(script);
    last = t;
  }
  document.removeEventListener('scroll', before, true);
  el.removeEventListener('scroll', after);
  style?.remove();
  el.scrollTop = 0;
  return { deltas, scripts };
}`;

// Frame intervals while the page stands still (the display's own pace).
const idleScript = `async (frames) => {
  const frame = () => new Promise((r) => requestAnimationFrame(r));
  const deltas = [];
  let last = await frame();
  for (let i = 0; i < frames; i++) { const t = await frame(); deltas.push(t - last); last = t; }
  return deltas;
}`;

function quantile(values: number[], q: number): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

const figuresOf = (values: number[]) => ({
  median: Math.round(quantile(values, 0.5) * 10) / 10,
  p95: Math.round(quantile(values, 0.95) * 10) / 10,
});

// Each cost taken away in turn while scrolling the grid.
const withoutCosts: Record<string, string> = {
  pictures: '[data-testid="model-card"] img { display: none !important; }',
  row_z_index: '[data-testid="model-grid"] > div, [data-testid="model-list"] > div { z-index: auto !important; }',
  card_effects: '[data-testid="model-card"] { transition: none !important; box-shadow: none !important; }',
  card_text: '[data-testid="model-card"] p { visibility: hidden !important; }',
  card_painting: '[data-testid="model-card"] { visibility: hidden !important; }',
};

// The smoothness figures of a large library (bench/library-page/run.sh sets
// KELVANE_E2E_HEAVY=1): 5,000 models, 400 projects of four, every model with
// a full-sized thumbnail of its own, the window at 1280 by 800.
describe.skipIf(!process.env.KELVANE_E2E_HEAVY)('the library page with 5,000 models', () => {
  let app: App;
  let home: string;
  const count = 5_000;
  const frames = 240;
  let projects: ReturnType<typeof seedLargeVault>;

  beforeAll(async () => {
    home = mkdtempSync(join(tmpdir(), 'kelvane-library-5000-'));
    projects = seedLargeVault(home, { models: count, projects: 400, perProject: 4, fullThumbnails: true });
    app = await startApp({ home });
    await app.driver.manage().setTimeouts({ script: 180_000 });
    await app.driver.manage().window().setRect({ width: 1280, height: 800 });
  });

  afterAll(async () => {
    await app?.close();
    rmSync(home, { recursive: true, force: true });
  });

  it('records first card, scrolling of the grid and the list, and typing figures', async () => {
    const groupsOf = (ids: Set<number>) => {
      const inProject = new Set<string>();
      let solo = 0;
      for (const i of ids) {
        const id = `bench-${String(i).padStart(5, '0')}`;
        const p = projects.find((x) => x.modelIds.includes(id));
        if (p) inProject.add(p.id);
        else solo++;
      }
      return inProject.size + solo;
    };
    const all = groupsOf(new Set(Array.from({ length: count }, (_, i) => i)));
    const allLine = `${all} projects · ${count} files`;

    // The window may still be leaving its start page when the first
    // navigation arrives; the figure is taken from a navigation that stays.
    let firstCard = 0;
    for (let attempt = 0; ; attempt++) {
      await app.driver.get(pageUrl);
      try {
        firstCard = await app.run<number>(firstCardScript);
        break;
      } catch (error) {
        if (attempt > 0 || (error as Error).name !== 'NoSuchFrameError') throw error;
      }
    }
    await waitCount(app, allLine);
    const size = await app.run<[number, number]>('() => [window.innerWidth, window.innerHeight]');
    // Let the first pictures arrive before measuring.
    await app.driver.sleep(1000);
    await app.screenshot('library-5000-grid');

    const idle = await app.run<number[]>(idleScript, 120);
    type Scroll = { deltas: number[]; scripts: number[] };
    const scrollFigures = (run: Scroll) => ({ ...figuresOf(run.deltas), script: figuresOf(run.scripts) });
    const grid = await app.run<Scroll>(scrollScript, 60, frames, '');
    const costs: Record<string, ReturnType<typeof scrollFigures>> = {};
    for (const [name, css] of Object.entries(withoutCosts)) {
      costs[`grid_without_${name}`] = scrollFigures(await app.run<Scroll>(scrollScript, 60, frames, css));
    }
    const gridAgain = await app.run<Scroll>(scrollScript, 60, frames, '');

    const matching = new Set([99, 990, 991, 992, 993, 994, 995, 996, 997, 998, 999]);
    const typing = await app.run<{ toFrame: number[]; longestGap: number; settled: number; count: string }>(
      typingScript,
      'Part 99',
      120,
      `${groupsOf(matching)} projects · ${matching.size} files`,
    );
    await app.driver.findElement(By.css('button[aria-label="Clear search"]')).click();
    await waitCount(app, allLine);

    await app.driver.findElement(By.css('button[aria-label="List view"]')).click();
    await waitFor(app, '[data-testid="model-row"]', true);
    const list = await app.run<Scroll>(scrollScript, 60, frames, '');
    await app.driver.findElement(By.css('button[aria-label="Grid view"]')).click();

    const figures = {
      window: size,
      first_card_ms: Math.round(firstCard),
      idle_frame_ms: figuresOf(idle),
      grid_scroll_frame_ms: scrollFigures(grid),
      grid_scroll_again_frame_ms: scrollFigures(gridAgain),
      ...costs,
      list_scroll_frame_ms: scrollFigures(list),
      keystroke_to_frame_ms: { ...figuresOf(typing.toFrame), all: typing.toFrame.map(Math.round) },
      longest_frame_gap_while_typing_ms: Math.round(typing.longestGap),
      last_keystroke_to_result_ms: Math.round(typing.settled),
    };
    console.log(`library page, ${count} models: ${JSON.stringify(figures)}`);
    mkdirSync(screensDir, { recursive: true });
    writeFileSync(join(screensDir, 'library-5000.json'), JSON.stringify(figures, null, 2));
  }, 600_000);
});
