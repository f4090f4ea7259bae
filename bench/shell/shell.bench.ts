// The figures behind bench/shell/run.sh. Each measurement runs its reference
// in the same run so that the ratio, not the absolute time, is what compares.
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
// it, expect, beforeAll and afterAll are vitest's globals (see vitest.bench.config.ts).
import { copyFileSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { seedBigStls, timeSelection, type SelectionTimes } from '../../web/e2e/bigModels';
import { appBinary, invokeBinary, startApp, testdataDir, type App } from '../../web/e2e/harness';

const results: Record<string, unknown> = {};
let app: App;

function median(xs: number[]): number {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}
function percentile(xs: number[], p: number): number {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor((s.length * p) / 100))];
}

// The app's processes: kelvane (a child of WebKitWebDriver) and its WebKit
// helpers, with resident and proportional set sizes in kB.
interface Proc {
  pid: number;
  ppid: number;
  name: string;
  rssKb: number;
  pssKb: number;
  anonKb: number;
  startTicks: number;
}
function appProcesses(driverPid: number): Proc[] {
  const all: Proc[] = [];
  for (const d of readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = readFileSync(`/proc/${d}/stat`, 'utf8');
      const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
      const rest = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      let rollup = '';
      try {
        rollup = readFileSync(`/proc/${d}/smaps_rollup`, 'utf8');
      } catch {
        /* not ours to read */
      }
      const field = (k: string) => Number(new RegExp(`^${k}:\\s+(\\d+)`, 'm').exec(rollup)?.[1] ?? 0);
      all.push({
        pid: Number(d),
        ppid: Number(rest[1]),
        name,
        rssKb: field('Rss'),
        pssKb: field('Pss'),
        anonKb: field('Anonymous'),
        startTicks: Number(rest[19]),
      });
    } catch {
      /* gone */
    }
  }
  const app = all.filter((p) => p.ppid === driverPid && p.name === 'kelvane');
  const pids = new Set(app.map((p) => p.pid));
  return [...app, ...all.filter((p) => pids.has(p.ppid))];
}

function bootTimeMs(): number {
  const btime = Number(/btime (\d+)/.exec(readFileSync('/proc/stat', 'utf8'))?.[1]);
  return btime * 1000;
}

beforeAll(async () => {
  const t0 = Date.now();
  app = await startApp();
  const ready = Date.now();
  await app.driver.wait(
    async () => (await app.run<string>(`() => location.pathname`)) === '/models',
    20_000,
  ).catch(() => undefined);
  // First render: the first animation frame after the page's frame has drawn
  // its navigation (the paint-timing entries are not offered by this engine).
  const paint = await app.run<{ origin: number; dcl: number; painted: number | null }>(
    `() => new Promise((ok) => {
      const origin = performance.timeOrigin;
      const nav = performance.getEntriesByType('navigation')[0];
      const dcl = performance.timeOrigin + (nav ? nav.domContentLoadedEventEnd : 0);
      const p = performance.getEntriesByType('paint')[0];
      if (p) return ok({ origin, dcl, painted: performance.timeOrigin + p.startTime });
      ok({ origin, dcl, painted: null });
    })`,
  );
  const rendered = await app.run<number>(
    `() => new Promise((ok) => {
      const poll = () => document.querySelector('nav') ? requestAnimationFrame(() => ok(performance.timeOrigin + performance.now())) : setTimeout(poll, 5);
      poll();
    })`,
  );
  const ticks = Number(execFileSync('getconf', ['CLK_TCK']).toString().trim());
  const proc = appProcesses(app.driverPid).find((p) => p.name === 'kelvane');
  const processStart = proc ? bootTimeMs() + (proc.startTicks * 1000) / ticks : t0;
  results.startup = {
    process_start_to_navigation_start_ms: Math.round(paint.origin - processStart),
    process_start_to_dom_content_loaded_ms: Math.round(paint.dcl - processStart),
    process_start_to_first_paint_ms: paint.painted ? Math.round(paint.painted - processStart) : null,
    process_start_to_frame_drawn_ms: Math.round(rendered - processStart),
    session_request_to_ready_ms: ready - t0,
    target_ms: 1500,
  };
});

afterAll(async () => {
  await app?.close();
  const dir = process.env.KELVANE_BENCH_OUT ?? 'bench-out';
  mkdirSync(dir, { recursive: true });
  writeFileSync(join(dir, 'shell.json'), JSON.stringify(results, null, 2));
  console.log(JSON.stringify(results, null, 2));
});

it('idle resident memory on the models page', async () => {
  await new Promise((r) => setTimeout(r, 3000));
  const procs = appProcesses(app.driverPid);
  const by: Record<string, { rss_kb: number; pss_kb: number; anon_kb: number }> = {};
  for (const p of procs) {
    const e = (by[p.name] ??= { rss_kb: 0, pss_kb: 0, anon_kb: 0 });
    e.rss_kb += p.rssKb;
    e.pss_kb += p.pssKb;
    e.anon_kb += p.anonKb;
  }
  const sum = (k: 'rss_kb' | 'pss_kb') => ((by['kelvane']?.[k] ?? 0) + (by['WebKitWebProces']?.[k] ?? 0)) / 1024;
  results.idle_memory = {
    by_process: by,
    app_and_web_process_rss_mb: Math.round(sum('rss_kb')),
    app_and_web_process_pss_mb: Math.round(sum('pss_kb')),
    target_mb: 200,
  };
});

it('IPC round trip: 1,000 sequential get_vault_path calls', async () => {
  const times = await app.run<number[]>(
    `async () => {
      const t = [];
      for (let i = 0; i < 50; i++) await window.__KELVANE__.invoke('get_vault_path');
      for (let i = 0; i < 1000; i++) {
        const a = performance.now();
        await window.__KELVANE__.invoke('get_vault_path');
        t.push(performance.now() - a);
      }
      return t;
    }`,
  );
  // Reference: the same 1,000 calls through the command driver, no window.
  const input = '{"cmd":"get_vault_path","args":{}}\n'.repeat(1000);
  const a = process.hrtime.bigint();
  const r = spawnSync(invokeBinary, [], { input, env: { ...process.env, HOME: app.home } });
  const driverMs = Number(process.hrtime.bigint() - a) / 1e6;
  expect(r.status).toBe(0);
  results.ipc_round_trip = {
    median_ms: Number(median(times).toFixed(3)),
    p95_ms: Number(percentile(times, 95).toFixed(3)),
    total_ms: Math.round(times.reduce((x, y) => x + y, 0)),
    reference_driver_per_call_ms: Number((driverMs / 1000).toFixed(4)),
    target_median_ms: 1,
  };
});

it('asset:// throughput for a 100 MB file', async () => {
  const file = join(app.home, 'big.bin');
  execFileSync('dd', ['if=/dev/urandom', `of=${file}`, 'bs=1M', 'count=100', 'status=none']);
  const runs = await app.run<number[]>(
    `async (path) => {
      const url = 'asset://localhost/' + encodeURIComponent(path);
      const out = [];
      for (let i = 0; i < 3; i++) {
        const a = performance.now();
        const buf = await (await fetch(url)).arrayBuffer();
        if (buf.byteLength !== 100 * 1024 * 1024) throw new Error('short read ' + buf.byteLength);
        out.push(performance.now() - a);
      }
      return out;
    }`,
    file,
  );
  const a = process.hrtime.bigint();
  execFileSync('dd', [`if=${file}`, 'of=/dev/null', 'bs=1M', 'status=none']);
  const ddMs = Number(process.hrtime.bigint() - a) / 1e6;
  const best = Math.min(...runs);
  results.asset_throughput = {
    runs_ms: runs.map((x) => Math.round(x)),
    best_mb_per_s: Math.round(100 / (best / 1000)),
    median_mb_per_s: Math.round(100 / (median(runs) / 1000)),
    reference_dd_mb_per_s: Math.round(100 / (ddMs / 1000)),
    target_mb_per_s: 60,
  };
});

it('direct read throughput for the same 100 MB file, beside asset:// and dd', async () => {
  const file = join(app.home, 'big.bin');
  const size = 100 * 1024 * 1024;
  // The engine's allocation alone, as the direct read makes it, shows what
  // bounds the read: the bytes themselves come from the page cache.
  const runs = await app.run<{ read: number[]; arrayBuffer: number[]; uint8Array: number[]; filled: number[] }>(
    `async (path, size) => {
      const out = { read: [], arrayBuffer: [], uint8Array: [], filled: [] };
      for (let i = 0; i < 5; i++) {
        let a = performance.now();
        const buf = await window.__KELVANE__.readFile(path);
        if (buf.byteLength !== size) throw new Error('short read ' + buf.byteLength);
        out.read.push(performance.now() - a);
        a = performance.now();
        new Uint8Array(new ArrayBuffer(size))[size - 1] = 1;
        out.arrayBuffer.push(performance.now() - a);
        a = performance.now();
        new Uint8Array(size)[size - 1] = 1;
        out.uint8Array.push(performance.now() - a);
        // The engine hands out untouched pages; writing them all is the cost.
        a = performance.now();
        new Uint8Array(size).fill(1);
        out.filled.push(performance.now() - a);
      }
      return out;
    }`,
    file,
    size,
  );
  const a = process.hrtime.bigint();
  execFileSync('dd', [`if=${file}`, 'of=/dev/null', 'bs=1M', 'status=none']);
  const ddMs = Number(process.hrtime.bigint() - a) / 1e6;
  const asset = results.asset_throughput as { best_mb_per_s: number } | undefined;
  const best = Math.min(...runs.read);
  results.direct_read_throughput = {
    runs_ms: runs.read.map((x) => Math.round(x)),
    best_mb_per_s: Math.round(100 / (best / 1000)),
    median_mb_per_s: Math.round(100 / (median(runs.read) / 1000)),
    asset_best_mb_per_s: asset?.best_mb_per_s ?? null,
    ratio_to_asset: asset ? Number((100 / (best / 1000) / asset.best_mb_per_s).toFixed(1)) : null,
    reference_dd_mb_per_s: Math.round(100 / (ddMs / 1000)),
    engine_allocation_median_ms: {
      array_buffer: Math.round(median(runs.arrayBuffer)),
      uint8_array: Math.round(median(runs.uint8Array)),
      uint8_array_filled: Math.round(median(runs.filled)),
    },
    target_mb_per_s: 500,
  };
});

// Selecting a 50 MB and a 200 MB STL in the library, with this build and,
// when KELVANE_BASELINE_BIN names one, another build in the same run.
it('selecting large STL models', async () => {
  const home = mkdtempSync(join(tmpdir(), 'kelvane-bench-stl-'));
  const thumb = join(home, 'thumb.png');
  copyFileSync(join(testdataDir, 'images', 'png', 'libpng', 'pngsuite', 'basn6a08.png'), thumb);
  const ids = seedBigStls(home, thumb, [12, 1_000_000, 4_000_000]);
  const builds: Array<[string, string]> = [['this_build', appBinary]];
  if (process.env.KELVANE_BASELINE_BIN) builds.unshift(['baseline', process.env.KELVANE_BASELINE_BIN]);
  const out: Record<string, Record<string, SelectionTimes>> = {};
  try {
    for (const [name, binary] of builds) {
      const run = await startApp({ home, binary });
      try {
        out[name] = {};
        // The first model of a session also pays for the lighting panorama
        // and the shaders: a small one goes first and shows that share.
        for (const [label, id] of [['stl_small', ids[0]!], ['stl_50mb', ids[1]!], ['stl_200mb', ids[2]!]] as const) {
          out[name][label] = await timeSelection(run, id, 300_000);
        }
      } finally {
        await run.close();
      }
    }
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
  results.stl_selection = {
    ...out,
    targets: { stl_50mb: { first_frame_ms: 1500, longest_frame_gap_ms: 200 }, stl_200mb: { first_frame_ms: 5000 } },
  };
});
