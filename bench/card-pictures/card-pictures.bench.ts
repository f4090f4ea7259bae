// The figures behind bench/card-pictures/run.sh, for one build (KELVANE_BIN):
// 5,000 stored thumbnails of 800 by 800 pixels, each asked for by the page
// the way a card asks for its picture (asset:// with "?size=256", eight at a
// time), first with an empty cache (every picture made) and then again
// (every picture from the cache); then the cache folder's size on disk. A
// build that doesn't scale answers the stored files themselves, which is
// what the page loaded before.
import { execFileSync } from 'node:child_process';
import { linkSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
// it, expect, beforeAll and afterAll are vitest's globals (see vitest.bench.config.ts).
import { startApp, type App } from '../../web/e2e/harness';
import { thumbnailPng } from '../../web/e2e/largeVault';

const COUNT = Number(process.env.KELVANE_BENCH_COUNT ?? 5000);
const BOX = 256;

const fetchAll = `async (paths, box, parallel) => {
  const t0 = performance.now();
  let next = 0, bytes = 0, failed = 0;
  const one = async () => {
    while (next < paths.length) {
      const p = paths[next++];
      const r = await fetch('asset://localhost/' + encodeURIComponent(p) + '?size=' + box);
      if (!r.ok) failed++;
      const n = (await r.arrayBuffer()).byteLength; // read before adding: += would add to a stale total
      bytes += n;
    }
  };
  await Promise.all(Array.from({ length: parallel }, one));
  return { ms: performance.now() - t0, bytes, failed };
}`;

let app: App;
let home: string;
const paths: string[] = [];

beforeAll(async () => {
  home = mkdtempSync(join(tmpdir(), 'kelvane-bench-cards-'));
  const dir = join(home, 'thumbnails');
  mkdirSync(dir, { recursive: true });
  // One picture under 5,000 names: each name is a picture of its own to the cache.
  const first = join(dir, 'thumb-0.png');
  writeFileSync(first, thumbnailPng(800));
  for (let i = 0; i < COUNT; i++) {
    const p = join(dir, `thumb-${i}.png`);
    if (i > 0) linkSync(first, p);
    paths.push(p);
  }
  app = await startApp({ home });
  await app.driver.manage().setTimeouts({ script: 1_000_000 });
});

afterAll(async () => {
  await app?.close();
  rmSync(home, { recursive: true, force: true });
});

it('makes the pictures of 5,000 thumbnails, then answers them from the cache', async () => {
  type Run = { ms: number; bytes: number; failed: number };
  const cold = await app.run<Run>(fetchAll, paths, BOX, 8);
  const warm = await app.run<Run>(fetchAll, paths, BOX, 8);
  const cache = join(home, '.cache', 'kelvane', 'card-pictures');
  let cacheKb = 0;
  try {
    cacheKb = Number(execFileSync('du', ['-sk', cache], { encoding: 'utf8' }).split('\t')[0]);
  } catch {
    /* no cache: a build that doesn't scale */
  }
  const per = (r: Run) => ({
    pictures_per_second: Math.round((COUNT / r.ms) * 1000),
    seconds: Math.round(r.ms) / 1000,
    answered_mb: Math.round((r.bytes / 1e6) * 10) / 10,
    failed: r.failed,
  });
  const figures = { label: process.env.KELVANE_BENCH_LABEL ?? '', count: COUNT, box: BOX, cold: per(cold), warm: per(warm), cache_on_disk_mb: Math.round(cacheKb / 102.4) / 10 };
  console.log(`card pictures: ${JSON.stringify(figures)}`);
  const out = process.env.KELVANE_BENCH_OUT;
  if (out) writeFileSync(join(out, `card-pictures-${figures.label || 'run'}.json`), JSON.stringify(figures, null, 2));
  expect(cold.failed).toBe(0);
});
