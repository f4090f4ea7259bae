// Measurements of the model library page in the application window (run
// with KELVANE_E2E_HEAVY=1; bench/library-page/run.sh does): the page with
// 10,000 models, and scrolling and typing with 5,000 models and their
// thumbnails.
import { spawnSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { invokeBinary, makeHome, removeHome, screensDir, startApp, waitForSelector, type App } from './harness';
import { seedLargeVault } from './largeVault';
import { cardIds, pageUrl, waitCount } from './libraryPage';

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
// Where the time to the first card went, from the navigation's start: the
// document arrived and its scripts ran (the engine keeps no resource timings
// for the application's own schemes, so the commands are timed on their own
// below).
const firstCardPartsScript = `() => {
  const nav = performance.getEntriesByType('navigation')[0];
  const round = (x) => (x === undefined ? null : Math.round(x));
  return { document_ms: round(nav?.responseEnd), dom_content_loaded_ms: round(nav?.domContentLoadedEventEnd) };
}`;

// The command of every keystroke on its own, with nothing drawn: the time
// until get_models of the whole library answers, the longest frame gap
// meanwhile (the frames that the command itself holds up), and the time the
// page takes to parse an answer of that size.
const getModelsAloneScript = `async (args) => {
  const frame = () => new Promise((r) => requestAnimationFrame(r));
  let running = true, last = performance.now(), longestGap = 0;
  const tick = (t) => { longestGap = Math.max(longestGap, t - last); last = t; if (running) requestAnimationFrame(tick); };
  requestAnimationFrame(tick);
  for (let i = 0; i < 10; i++) await frame();
  longestGap = 0;
  const t0 = performance.now();
  const list = await window.__KELVANE__.invoke('get_models', args);
  const answerMs = performance.now() - t0;
  await frame();
  running = false;
  const text = JSON.stringify(list);
  const t1 = performance.now();
  JSON.parse(text);
  const parseMs = performance.now() - t1;
  // The update check that the frame sends at every start, before the
  // page's own commands: the native side answers it before them.
  const t2 = performance.now();
  await window.__KELVANE__.invoke('fetch_text', { url: 'https://dorvikmaker.example/kelvane/releases/latest.json' }).catch(() => null);
  const fetchMs = performance.now() - t2;
  return { update_check_ms: Math.round(fetchMs), answer_ms: Math.round(answerMs), longest_frame_gap_ms: Math.round(longestGap), parse_ms: Math.round(parseMs), answer_mb: Math.round(text.length / 1e5) / 10 };
}`;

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
    home = makeHome('library-big');
    seedLargeVault(home, { models: count, projects: 400, perProject: 4, fullThumbnails: false });
    app = await startApp({ home });
    // The typing run can take long on a busy machine.
    await app.driver.manage().setTimeouts({ script: 180_000 });
  });

  afterAll(async () => {
    await app?.close();
    await removeHome(home);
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
    await waitForSelector(app, '[data-testid="model-row"]', true);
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
// `from` (the top when not given) and gives the intervals between frames and, per frame, the script
// time of the scroll handling (the page's scroll listeners, which render the
// rows that come into view). `css`, when given, is put into the page for the
// run (to find where the frame time goes by taking one cost away at a time).
const scrollScript = `async (px, frames, css, from) => {
  const el = document.querySelector('[data-testid="library-content"]');
  const frame = () => new Promise((r) => requestAnimationFrame(r));
  let style = null;
  if (css) { style = document.createElement('style'); style.textContent = css; document.head.append(style); }
  el.scrollTop = from || 0;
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
  row_layers: '[data-testid="model-grid"] > div { will-change: auto !important; }',
};

// Each cost added in turn while scrolling the grid.
const withCosts: Record<string, string> = {
  row_layers: '[data-testid="model-grid"] > div { will-change: transform !important; }',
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
    home = makeHome('library-5000');
    projects = seedLargeVault(home, { models: count, projects: 400, perProject: 4, fullThumbnails: true });
    app = await startApp({ home });
    await app.driver.manage().setTimeouts({ script: 180_000 });
    await app.driver.manage().window().setRect({ width: 1280, height: 800 });
  });

  afterAll(async () => {
    await app?.close();
    await removeHome(home);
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
    const firstCardParts = await app.run<Record<string, unknown>>(firstCardPartsScript);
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
    for (const [name, css] of Object.entries(withCosts)) {
      costs[`grid_with_${name}`] = scrollFigures(await app.run<Scroll>(scrollScript, 60, frames, css));
    }
    const gridAgain = await app.run<Scroll>(scrollScript, 60, frames, '');
    // The passes above see the same cards each time, and only the first sees
    // them for the first time: the page lays out their text and loads their
    // pictures then. Further down, stretches of cards never seen yet are
    // scrolled through in turn with and without their pictures, so that
    // what a picture costs on first sight is told apart from what the rest
    // of a new card costs.
    const firstSight: Record<'shown' | 'hidden', Scroll> = {
      shown: { deltas: [], scripts: [] },
      hidden: { deltas: [], scripts: [] },
    };
    const scrollHeight = await app.run<number>(
      `() => document.querySelector('[data-testid="library-content"]').scrollHeight`,
    );
    const stretch = 60 * frames + size[1];
    for (let from = 2 * stretch, i = 0; from + stretch < scrollHeight; from += stretch, i++) {
      const run = await app.run<Scroll>(scrollScript, 60, frames, i % 2 ? withoutCosts.pictures : '', from);
      const into = firstSight[i % 2 ? 'hidden' : 'shown'];
      into.deltas.push(...run.deltas);
      into.scripts.push(...run.scripts);
    }

    const getModelsAlone = await app.run<Record<string, number>>(getModelsAloneScript, allModels);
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
    await waitForSelector(app, '[data-testid="model-row"]', true);
    const list = await app.run<Scroll>(scrollScript, 60, frames, '');
    await app.driver.findElement(By.css('button[aria-label="Grid view"]')).click();

    const figures = {
      window: size,
      first_card_ms: Math.round(firstCard),
      first_card_parts_ms: firstCardParts,
      idle_frame_ms: figuresOf(idle),
      grid_scroll_frame_ms: scrollFigures(grid),
      grid_scroll_again_frame_ms: scrollFigures(gridAgain),
      grid_first_sight_frame_ms: scrollFigures(firstSight.shown),
      grid_first_sight_without_pictures_frame_ms: scrollFigures(firstSight.hidden),
      ...costs,
      list_scroll_frame_ms: scrollFigures(list),
      get_models_alone: getModelsAlone,
      keystroke_to_frame_ms: { ...figuresOf(typing.toFrame), all: typing.toFrame.map(Math.round) },
      longest_frame_gap_while_typing_ms: Math.round(typing.longestGap),
      last_keystroke_to_result_ms: Math.round(typing.settled),
    };
    console.log(`library page, ${count} models: ${JSON.stringify(figures)}`);
    mkdirSync(screensDir, { recursive: true });
    writeFileSync(join(screensDir, 'library-5000.json'), JSON.stringify(figures, null, 2));
  }, 600_000);
});
