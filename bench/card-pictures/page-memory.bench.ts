// The figures behind bench/card-pictures/page-memory.sh, for one build
// (KELVANE_BIN): what the library page holds in the web process while it
// shows the pictures of a library of 200 models, each with a stored thumbnail
// of 800 by 800 pixels of its own, over the settings page of the same window
// (RSS and PSS, and RSS by kind of mapping), 10 s after every picture in view
// has loaded; with the pictures' sizes as the page has them.
// KELVANE_BENCH_PAGE_CSS, when set, is put into the page before the library
// opens (to find what holds the memory by taking one thing away at a time,
// e.g. '[data-testid="model-card"] img { display: none !important; }').
import { readFileSync, rmSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
// it, expect, afterAll are vitest's globals (see vitest.bench.config.ts).
import { startApp, webProcessPid, type App } from '../../web/e2e/harness';
import { seedLargeVault } from '../../web/e2e/largeVault';

const COUNT = Number(process.env.KELVANE_BENCH_COUNT ?? 200);
const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

/** RSS and PSS, and RSS by kind of mapping (malloc heap, anonymous, shared, files), in MB. */
function memory(pid: number) {
  const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
  const field = (k: string) => Number(new RegExp(`^${k}:\\s+(\\d+)`, 'm').exec(rollup)?.[1] ?? 0) / 1024;
  const kinds: Record<string, number> = {};
  let kind = 'anon';
  for (const line of readFileSync(`/proc/${pid}/smaps`, 'utf8').split('\n')) {
    const head = /^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \d+\s*(.*)$/.exec(line);
    if (head) {
      const name = head[1]!.trim();
      kind =
        name === '' ? 'anon'
        : name === '[heap]' ? 'heap'
        : /^\/(dev|memfd:)|^\/memfd|\(deleted\)$|^\/SYSV/.test(name) ? 'shared'
        : name.startsWith('/') ? 'file'
        : 'other';
      continue;
    }
    const rss = /^Rss:\s+(\d+)/.exec(line);
    if (rss) kinds[kind] = (kinds[kind] ?? 0) + Number(rss[1]) / 1024;
  }
  for (const k of Object.keys(kinds)) kinds[k] = Math.round(kinds[k]!);
  return { rss_mb: Math.round(field('Rss')), pss_mb: Math.round(field('Pss')), by_kind: kinds };
}

let app: App | undefined;
afterAll(async () => {
  await app?.close();
});

it(`the library page showing the pictures of ${COUNT} models, over the settings page`, async () => {
  const home = mkdtempSync(join(tmpdir(), 'kelvane-bench-page-memory-'));
  seedLargeVault(home, { models: COUNT, projects: 0, perProject: 0, fullThumbnails: true });
  app = await startApp({ home });
  const shown = app;
  await shown.driver.get('kelvane://localhost/settings');
  await shown.driver.wait(
    async () => (await shown.run<boolean>(`() => !!document.querySelector('a[href="/models"]')`)) === true,
    20_000,
  );
  await sleep(3000);
  const web = webProcessPid(shown.appPid);
  if (web === null) throw new Error('no web process');
  const before = memory(web);
  await shown.run(
    `(css) => {
      if (css) document.head.append(Object.assign(document.createElement('style'), { textContent: css }));
      document.querySelector('a[href="/models"]').click();
    }`,
    process.env.KELVANE_BENCH_PAGE_CSS ?? '',
  );
  await shown.driver.wait(
    async () =>
      (await shown.run<boolean>(`() => {
        const shown = [...document.querySelectorAll('[data-testid="model-card"] img')];
        return document.querySelectorAll('[data-testid="model-card"]').length > 0 && shown.every((i) => i.complete);
      }`)) === true,
    60_000,
  );
  await sleep(10_000);
  const after = memory(web);
  const page = await shown.run<object>(`() => {
    const imgs = [...document.querySelectorAll('[data-testid="model-card"] img')];
    const area = imgs[0]?.parentElement?.getBoundingClientRect();
    return {
      window: [innerWidth, innerHeight, devicePixelRatio],
      cards_in_document: document.querySelectorAll('[data-testid="model-card"]').length,
      pictures: imgs.length,
      picture_area_css: area ? [Math.round(area.width), Math.round(area.height)] : null,
      natural_sizes: [...new Set(imgs.map((i) => i.naturalWidth + 'x' + i.naturalHeight))],
      // The first picture's query ("size=176"), empty for the stored file.
      source_query: imgs[0] ? (imgs[0].src.split('?')[1] ?? '') : null,
      decoded_mb_if_all_kept: Math.round(imgs.reduce((n, i) => n + i.naturalWidth * i.naturalHeight * 4, 0) / 1e5) / 10,
    };
  }`);
  await app.close();
  app = undefined;
  rmSync(home, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
  const kinds = Object.fromEntries(
    Object.keys({ ...before.by_kind, ...after.by_kind }).map((k) => [k, (after.by_kind[k] ?? 0) - (before.by_kind[k] ?? 0)]),
  );
  const figures = {
    label: process.env.KELVANE_BENCH_LABEL ?? '',
    binary: process.env.KELVANE_BIN,
    models: COUNT,
    before,
    after_10s: after,
    page_minus_settings_rss_mb: after.rss_mb - before.rss_mb,
    page_minus_settings_pss_mb: after.pss_mb - before.pss_mb,
    page_minus_settings_by_kind_mb: kinds,
    page,
    page_css: process.env.KELVANE_BENCH_PAGE_CSS ?? null,
    target: 'page_minus_settings_rss_mb <= 40',
  };
  console.log(`page memory: ${JSON.stringify(figures)}`);
  const out = process.env.KELVANE_BENCH_OUT;
  if (out) writeFileSync(join(out, `page-memory-${figures.label || 'run'}.json`), JSON.stringify(figures, null, 2));
  expect(figures.page.valueOf()).toBeTruthy();
});
