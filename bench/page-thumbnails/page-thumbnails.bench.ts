// The figures behind bench/page-thumbnails/run.sh, for one build (KELVANE_BIN):
// a vault of 200 STL/OBJ/GLB models of 0.1 to 5 MB without thumbnails, the
// library page opened on it, and the page's thumbnail queue left to finish;
// the same queue with a model's 3D preview shown throughout; and a library of
// 3,000 such models, typing a search while its queue runs.
// run.sh runs it for the reference build and for this one, round by round.
import { spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, linkSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
// it, expect, beforeAll and afterAll are vitest's globals (see vitest.bench.config.ts).
import { runDriver, startApp, testdataDir, type App } from '../../web/e2e/harness';

// KELVANE_BENCH_COUNT makes a smaller library for a quick look; the figures are for 200.
const COUNT = Number(process.env.KELVANE_BENCH_COUNT ?? 200);
const MIN_BYTES = 100_000;
const MAX_BYTES = 4_950_000;
/** The queue counts as stuck when no thumbnail has come for this long. */
const STALL_MS = 45_000;

// ---- models ---------------------------------------------------------------

/** Triangles of a binary STL of the corpus, nine floats each. */
function binaryStlTriangles(file: string): Float32Array {
  const b = readFileSync(file);
  const n = b.readUInt32LE(80);
  const out = new Float32Array(n * 9);
  for (let i = 0; i < n; i++) for (let k = 0; k < 9; k++) out[i * 9 + k] = b.readFloatLE(84 + 50 * i + 12 + 4 * k);
  return out;
}

const BASES = ['unit_sphere.STL', 'busted.STL', 'featuretype.STL', 'plate_holes.STL', 'round.stl', 'idler_riser.STL', 'angle_block.STL'].map(
  (f) => binaryStlTriangles(join(testdataDir, 'meshes', 'stl', 'trimesh', f)),
);

/** `count` triangles: copies of a corpus mesh laid out on a grid. */
function tiled(base: Float32Array, count: number): Float32Array {
  let min = [Infinity, Infinity, Infinity];
  let max = [-Infinity, -Infinity, -Infinity];
  for (let i = 0; i < base.length; i += 3) {
    for (let k = 0; k < 3; k++) {
      min[k] = Math.min(min[k]!, base[i + k]!);
      max[k] = Math.max(max[k]!, base[i + k]!);
    }
  }
  const step = Math.max(max[0]! - min[0]!, max[1]! - min[1]!, max[2]! - min[2]!) * 1.2 || 1;
  const perBase = base.length / 9;
  const copies = Math.ceil(count / perBase);
  const side = Math.ceil(Math.cbrt(copies));
  const out = new Float32Array(count * 9);
  for (let t = 0; t < count; t++) {
    const c = Math.floor(t / perBase);
    const off = [(c % side) * step, (Math.floor(c / side) % side) * step, Math.floor(c / side / side) * step];
    const src = (t % perBase) * 9;
    for (let k = 0; k < 9; k++) out[t * 9 + k] = base[src + k]! + off[k % 3]!;
  }
  return out;
}

function normal(t: Float32Array, i: number): [number, number, number] {
  const a = [t[i + 3]! - t[i]!, t[i + 4]! - t[i + 1]!, t[i + 5]! - t[i + 2]!];
  const b = [t[i + 6]! - t[i]!, t[i + 7]! - t[i + 1]!, t[i + 8]! - t[i + 2]!];
  const n = [a[1]! * b[2]! - a[2]! * b[1]!, a[2]! * b[0]! - a[0]! * b[2]!, a[0]! * b[1]! - a[1]! * b[0]!];
  const l = Math.hypot(n[0]!, n[1]!, n[2]!) || 1;
  return [n[0]! / l, n[1]! / l, n[2]! / l];
}

function stlFile(base: Float32Array, bytes: number): Buffer {
  const tris = tiled(base, Math.floor((bytes - 84) / 50));
  const n = tris.length / 9;
  const b = Buffer.alloc(84 + 50 * n);
  b.write('kelvane bench', 0);
  b.writeUInt32LE(n, 80);
  for (let i = 0; i < n; i++) {
    const at = 84 + 50 * i;
    normal(tris, i * 9).forEach((v, k) => b.writeFloatLE(v, at + 4 * k));
    for (let k = 0; k < 9; k++) b.writeFloatLE(tris[i * 9 + k]!, at + 12 + 4 * k);
  }
  return b;
}

function objFile(base: Float32Array, bytes: number): Buffer {
  // About 100 bytes a triangle; written, then cut to whole triangles under the size.
  const tris = tiled(base, Math.floor(bytes / 95));
  const lines: string[] = ['# kelvane bench'];
  let size = 16;
  for (let i = 0; i < tris.length / 9; i++) {
    const part: string[] = [];
    for (let v = 0; v < 3; v++) part.push(`v ${tris[i * 9 + v * 3]!.toFixed(4)} ${tris[i * 9 + v * 3 + 1]!.toFixed(4)} ${tris[i * 9 + v * 3 + 2]!.toFixed(4)}`);
    part.push(`f ${3 * i + 1} ${3 * i + 2} ${3 * i + 3}`);
    const text = part.join('\n') + '\n';
    if (size + text.length > bytes) break;
    lines.push(part.join('\n'));
    size += text.length;
  }
  return Buffer.from(lines.join('\n') + '\n');
}

function glbFile(base: Float32Array, bytes: number): Buffer {
  const tris = tiled(base, Math.floor((bytes - 1200) / 72));
  const n = tris.length / 9;
  const bin = Buffer.alloc(n * 72);
  const min = [Infinity, Infinity, Infinity];
  const max = [-Infinity, -Infinity, -Infinity];
  for (let i = 0; i < n; i++) {
    const nrm = normal(tris, i * 9);
    for (let v = 0; v < 3; v++) {
      for (let k = 0; k < 3; k++) {
        const x = tris[i * 9 + v * 3 + k]!;
        bin.writeFloatLE(x, (i * 9 + v * 3 + k) * 4);
        bin.writeFloatLE(nrm[k]!, n * 36 + (i * 9 + v * 3 + k) * 4);
        min[k] = Math.min(min[k]!, x);
        max[k] = Math.max(max[k]!, x);
      }
    }
  }
  const json = {
    asset: { version: '2.0' },
    scene: 0,
    scenes: [{ nodes: [0] }],
    nodes: [{ mesh: 0 }],
    meshes: [{ primitives: [{ attributes: { POSITION: 0, NORMAL: 1 }, material: 0 }] }],
    materials: [{ pbrMetallicRoughness: { baseColorFactor: [0.3, 0.5, 0.8, 1], metallicFactor: 0.1, roughnessFactor: 0.6 } }],
    buffers: [{ byteLength: bin.length }],
    bufferViews: [
      { buffer: 0, byteOffset: 0, byteLength: n * 36, target: 34962 },
      { buffer: 0, byteOffset: n * 36, byteLength: n * 36, target: 34962 },
    ],
    accessors: [
      { bufferView: 0, componentType: 5126, count: n * 3, type: 'VEC3', min, max },
      { bufferView: 1, componentType: 5126, count: n * 3, type: 'VEC3' },
    ],
  };
  let text = Buffer.from(JSON.stringify(json));
  text = Buffer.concat([text, Buffer.alloc((4 - (text.length % 4)) % 4, 0x20)]);
  const head = Buffer.alloc(12);
  head.writeUInt32LE(0x46546c67, 0);
  head.writeUInt32LE(2, 4);
  head.writeUInt32LE(12 + 8 + text.length + 8 + bin.length, 8);
  const chunk = (type: number, body: Buffer) => {
    const h = Buffer.alloc(8);
    h.writeUInt32LE(body.length, 0);
    h.writeUInt32LE(type, 4);
    return Buffer.concat([h, body]);
  };
  return Buffer.concat([head, chunk(0x4e4f534a, text), chunk(0x004e4942, bin)]);
}

interface BenchModel {
  id: string;
  extension: string;
  file: string;
  bytes: number;
}

/** The 200 models (made once per run of run.sh), sizes spread evenly on a log scale. */
function benchModels(dir: string): BenchModel[] {
  const formats = ['stl', 'obj', 'glb'] as const;
  const list: BenchModel[] = [];
  for (let i = 0; i < COUNT; i++) {
    const extension = formats[i % 3]!;
    const u = (i * 0.6180339887) % 1;
    const target = Math.round(MIN_BYTES * (MAX_BYTES / MIN_BYTES) ** u);
    const id = `b${String(i).padStart(3, '0')}`;
    const file = join(dir, `${id}.${extension}`);
    if (!existsSync(file)) {
      const base = BASES[i % BASES.length]!;
      writeFileSync(file, extension === 'stl' ? stlFile(base, target) : extension === 'obj' ? objFile(base, target) : glbFile(base, target));
    }
    list.push({ id, extension, file, bytes: statSync(file).size });
  }
  return list;
}

/** Puts the files into the vault (linked where it can, else copied) and inserts their rows. */
function seedVault(home: string, models: BenchModel[]): string {
  const vault = runDriver(home, [{ cmd: 'get_vault_path' }])[0]!.ok as string;
  const q = (v: string) => `'${v.replace(/'/g, "''")}'`;
  const lines = ['BEGIN;'];
  const base = Date.UTC(2026, 0, 5, 12);
  models.forEach((m, i) => {
    const dir = join(vault, 'models', m.id);
    mkdirSync(dir, { recursive: true });
    const file = join(dir, `${m.id}.${m.extension}`);
    try {
      linkSync(m.file, file);
    } catch {
      copyFileSync(m.file, file);
    }
    const at = new Date(base + i * 1000).toISOString().replace('Z', '+00:00');
    lines.push(
      `INSERT INTO models (id, name, description, category, extension, original_filename, file_path, thumbnail_path, metadata, created_at, updated_at, maker_category) VALUES (${q(m.id)}, ${q(`Bench ${m.id}`)}, NULL, 'THREE_D', ${q(m.extension)}, ${q(`${m.id}.${m.extension}`)}, ${q(file)}, NULL, ${q(JSON.stringify({ file_size: m.bytes }))}, ${q(at)}, ${q(at)}, 'other');`,
    );
  });
  lines.push('COMMIT;');
  const run = spawnSync('sqlite3', [join(vault, 'db', 'vault.db')], { input: lines.join('\n'), encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`sqlite3 failed: ${run.stderr}`);
  return vault;
}

// ---- measuring -------------------------------------------------------------

interface Memory {
  rss_mb: number;
  pss_mb: number;
}

/** The web process of the app under WebDriver (a WebKitWebProcess under kelvane). */
function webProcessPid(driverPid: number): number | null {
  const procs: Array<{ pid: number; ppid: number; name: string }> = [];
  for (const d of readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = readFileSync(`/proc/${d}/stat`, 'utf8');
      const rest = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      procs.push({ pid: Number(d), ppid: Number(rest[1]), name: stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')) });
    } catch {
      /* gone */
    }
  }
  const app = procs.find((p) => p.ppid === driverPid && p.name === 'kelvane');
  const web = app && procs.find((p) => p.ppid === app.pid && p.name.startsWith('WebKitWebProces'));
  return web?.pid ?? null;
}

function webProcessMemory(driverPid: number): Memory | null {
  const pid = webProcessPid(driverPid);
  if (pid === null) return null;
  try {
    const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    const field = (k: string) => Number(new RegExp(`^${k}:\\s+(\\d+)`, 'm').exec(rollup)?.[1] ?? 0) / 1024;
    return { rss_mb: Math.round(field('Rss')), pss_mb: Math.round(field('Pss')) };
  } catch {
    return null;
  }
}

/**
 * Resident memory of the web process by kind of mapping, in MB: the malloc
 * heap, anonymous mappings (the JavaScript heap, big allocations, thread
 * arenas), shared memory and device buffers, and files (code, fonts).
 */
function memoryByKind(driverPid: number): Record<string, number> | null {
  const pid = webProcessPid(driverPid);
  if (pid === null) return null;
  let text: string;
  try {
    text = readFileSync(`/proc/${pid}/smaps`, 'utf8');
  } catch {
    return null;
  }
  const kinds: Record<string, number> = {};
  let kind = 'anon';
  for (const line of text.split('\n')) {
    const head = /^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \d+\s*(.*)$/.exec(line);
    if (head) {
      const name = head[1]!.trim();
      kind = name === '' ? 'anon'
        : name === '[heap]' ? 'heap'
        : name.startsWith('[stack') ? 'stack'
        : name.startsWith('[anon:') ? name
        : /^\/(dev|memfd:)|^\/memfd|\(deleted\)$|^\/SYSV/.test(name) ? 'shared'
        : name.startsWith('/') ? 'file'
        : name;
      continue;
    }
    const rss = /^Rss:\s+(\d+)/.exec(line);
    if (rss) kinds[kind] = (kinds[kind] ?? 0) + Number(rss[1]) / 1024;
  }
  for (const k of Object.keys(kinds)) kinds[k] = Math.round(kinds[k]!);
  return kinds;
}

function percentile(xs: number[], p: number): number {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? s[Math.min(s.length - 1, Math.floor((s.length * p) / 100))]! : 0;
}

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

let app: App | undefined;

async function closeApp(): Promise<void> {
  const open = app;
  app = undefined;
  await open?.close();
}

/** The settings page, where both runs start, once its link to the library shows. */
async function openSettings(on: App): Promise<void> {
  await on.driver.get('kelvane://localhost/settings');
  await on.driver.wait(async () => (await on.run<boolean>(`() => !!document.querySelector('a[href="/models"]')`)) === true, 20_000);
}

// The control: the same vault, every thumbnail already made, opened from the
// settings page like the queue run; memory before, and 10 s after every card
// shows its picture.
async function libraryPageAlone(home: string, count: number) {
  const shown = await startApp({ home });
  app = shown;
  await openSettings(shown);
  await sleep(3000);
  const before = webProcessMemory(shown.driverPid)!;
  const beforeKinds = memoryByKind(shown.driverPid);
  await shown.run(`() => document.querySelector('a[href="/models"]').click()`);
  await shown.driver.wait(
    async () => (await shown.run<boolean>(`() => {
      const shown = [...document.querySelectorAll('[data-testid="model-card"] img')];
      return shown.length > 0 && shown.every((i) => i.complete);
    }`)) === true,
    60_000,
  );
  await sleep(10_000);
  const after = webProcessMemory(shown.driverPid)!;
  const afterKinds = memoryByKind(shown.driverPid);
  await closeApp();
  return { models: count, before, after_10s: after, end_minus_before_rss_mb: after.rss_mb - before.rss_mb, by_kind: { before: beforeKinds, after_10s: afterKinds } };
}

afterAll(closeApp);

const label = process.env.KELVANE_BENCH_LABEL ?? 'run';
const outDir = process.env.KELVANE_BENCH_OUT ?? 'bench-out';
const modelDir = process.env.KELVANE_BENCH_MODELS ?? join(process.cwd(), 'bench-models');

function writeResult(kind: string, result: object): void {
  mkdirSync(outDir, { recursive: true });
  writeFileSync(join(outDir, `${kind}-${label}.json`), JSON.stringify(result, null, 2));
  console.log(JSON.stringify(result, null, 2));
}

/** Thumbnails stored in the vault for the given model ids. */
function thumbnailsIn(vault: string, ids: Set<string>): number {
  return readdirSync(vault, { recursive: true, encoding: 'utf8' })
    .filter((p) => { const m = /(?:^|\/)([bc]\d{3,4})\.png$/.exec(p); return m !== null && ids.has(m[1]!); }).length;
}

const frameFigures = (during: number[]) => ({
  count: during.length,
  median_ms: Math.round(percentile(during, 50) * 10) / 10,
  p95_ms: Math.round(percentile(during, 95) * 10) / 10,
  max_ms: Math.round(Math.max(0, ...during)),
  over_100_ms: during.filter((g) => g > 100).length,
  over_250_ms: during.filter((g) => g > 250).length,
});

it('the thumbnail queue on 200 models', async () => {
  mkdirSync(modelDir, { recursive: true });
  const models = benchModels(modelDir);
  const ids = new Set(models.map((m) => m.id));

  // Our own home: the control below opens the same vault again.
  const home = mkdtempSync(join(tmpdir(), 'kelvane-bench-thumbs-'));
  const queue = await startApp({ home });
  app = queue;
  // An empty library first; the vault is filled while the settings page is shown,
  // and the library page then opened through the page's own navigation.
  await openSettings(queue);
  const vault = seedVault(queue.home, models);
  await sleep(3000);
  const before = webProcessMemory(queue.driverPid)!;
  const beforeKinds = memoryByKind(queue.driverPid);

  await queue.run(`() => {
    const f = (window.__FRAMES__ = { gaps: [], stop: false });
    let last = performance.now();
    const loop = (t) => { f.gaps.push(t - last); last = t; if (!f.stop) requestAnimationFrame(loop); };
    requestAnimationFrame(loop);
    document.querySelector('a[href="/models"]').click();
  }`);
  const started = Date.now();

  const thumbnails = () => readdirSync(vault, { recursive: true, encoding: 'utf8' })
    .filter((p) => { const m = /(?:^|\/)(b\d{3})\.png$/.exec(p); return m !== null && ids.has(m[1]!); }).length;
  let peak = before;
  let done = 0;
  let lastChange = Date.now();
  let ended = started;
  while (done < COUNT && Date.now() - lastChange < STALL_MS) {
    await sleep(250);
    const mem = webProcessMemory(queue.driverPid);
    if (mem && mem.rss_mb > peak.rss_mb) peak = { ...mem };
    if (mem && mem.pss_mb > peak.pss_mb) peak.pss_mb = mem.pss_mb;
    const now = thumbnails();
    if (now !== done) {
      done = now;
      lastChange = ended = Date.now();
    }
  }
  const gaps = await queue.run<number[]>(`() => { window.__FRAMES__.stop = true; return window.__FRAMES__.gaps; }`);
  for (let t = Date.now(); Date.now() - t < 10_000; ) {
    await sleep(250);
    const mem = webProcessMemory(queue.driverPid);
    if (mem && mem.rss_mb > peak.rss_mb) peak = { ...mem, pss_mb: Math.max(peak.pss_mb, mem.pss_mb) };
  }
  const after = webProcessMemory(queue.driverPid)!;
  const afterKinds = memoryByKind(queue.driverPid);
  await closeApp();
  const control = await libraryPageAlone(home, COUNT);
  rmSync(home, { recursive: true, force: true });
  const seconds = (ended - started) / 1000;
  const during = gaps.slice(1);
  const result = {
    label,
    binary: process.env.KELVANE_BIN,
    models: COUNT,
    megabytes: Math.round(models.reduce((n, m) => n + m.bytes, 0) / 1e6),
    thumbnails: done,
    seconds: Math.round(seconds * 10) / 10,
    thumbnails_per_second: Math.round((done / seconds) * 100) / 100,
    memory: {
      before,
      peak,
      after_10s: after,
      end_minus_before_rss_mb: after.rss_mb - before.rss_mb,
      by_kind: { before: beforeKinds, after_10s: afterKinds },
      // What the library page holds with every picture made and no queue to
      // run, and what is left of the queue's own use beyond it.
      control,
      queue_share_rss_mb: after.rss_mb - before.rss_mb - control.end_minus_before_rss_mb,
    },
    frames: frameFigures(during),
    targets: { peak_rss_mb: '< 1024', end_minus_before_mb: '<= 150', thumbnails_per_second: '>= 3', p95_ms: '<= 50', max_ms: '<= 250' },
  };
  writeResult('page-thumbnails', result);
  expect(done).toBeGreaterThan(0);
});

/** Clicks a model's card once it is on the page; answers the file the preview is to show. */
async function openPreview(on: App, id: string): Promise<void> {
  await on.driver.wait(async () => (await on.run<boolean>(`(id) => {
    const card = document.querySelector('[data-testid="model-card"][data-model-id="' + id + '"]');
    card?.click();
    return !!document.querySelector('[data-testid="model-preview-3d"]');
  }`, id)) === true, 30_000);
}

// The same 200 models, with the newest model's 3D preview opened as the queue
// starts and left open: thumbnails per second, and the page's frames while
// the preview turns (each one draws the preview).
it('the thumbnail queue on 200 models with a preview shown', async () => {
  const models = benchModels(modelDir);
  const ids = new Set(models.map((m) => m.id));
  const home = mkdtempSync(join(tmpdir(), 'kelvane-bench-thumbs-preview-'));
  const queue = await startApp({ home });
  app = queue;
  await openSettings(queue);
  const vault = seedVault(queue.home, models);
  await sleep(3000);
  await queue.run(`() => document.querySelector('a[href="/models"]').click()`);
  const started = Date.now();
  let preview: { shown: boolean; failure: string | null } | null = null;
  let shownAt = started;
  let done = 0;
  let doneAtShown = 0;
  let ended = started;
  let gaps: number[] = [];
  let stillShown = false;
  // A page that dies (the web process crashed) ends the measurement; what it
  // had reached is reported with the failure.
  let failed: string | null = null;
  try {
    // The newest model is the first card; the queue starts with it too.
    await openPreview(queue, models.at(-1)!.id);
    preview = await queue.driver.wait(async () => queue.run<{ shown: boolean; failure: string | null } | null>(`() => {
      const box = document.querySelector('[data-testid="model-preview-3d"]');
      const failure = box?.querySelector('[role="alert"]')?.textContent ?? null;
      const shown = !!box?.getAttribute('data-model-shown');
      return shown || failure ? { shown, failure } : null;
    }`), 60_000);
    await queue.run(`() => {
      const f = (window.__FRAMES__ = { gaps: [], stop: false });
      let last = performance.now();
      const loop = (t) => { f.gaps.push(t - last); last = t; if (!f.stop) requestAnimationFrame(loop); };
      requestAnimationFrame(loop);
    }`);
    shownAt = Date.now();
    done = doneAtShown = thumbnailsIn(vault, ids);
    let lastChange = Date.now();
    ended = started;
    while (done < COUNT && Date.now() - lastChange < STALL_MS) {
      await sleep(250);
      const now = thumbnailsIn(vault, ids);
      if (now !== done) {
        done = now;
        lastChange = ended = Date.now();
      }
    }
    gaps = await queue.run<number[]>(`() => { window.__FRAMES__.stop = true; return window.__FRAMES__.gaps; }`);
    stillShown = await queue.run<boolean>(`() => !!document.querySelector('[data-testid="model-preview-3d"][data-model-shown]') && !document.querySelector('[data-testid="model-preview-3d"] [role="alert"]')`);
  } catch (error) {
    failed = String(error).slice(0, 300);
    done = thumbnailsIn(vault, ids);
  }
  const webProcessAlive = webProcessPid(queue.driverPid) !== null;
  await closeApp();
  rmSync(home, { recursive: true, force: true });
  const seconds = (ended - started) / 1000;
  writeResult('page-thumbnails-preview', {
    label,
    binary: process.env.KELVANE_BIN,
    models: COUNT,
    thumbnails: done,
    thumbnails_before_preview_shown: doneAtShown,
    seconds: Math.round(seconds * 10) / 10,
    thumbnails_per_second: Math.round((done / seconds) * 100) / 100,
    preview: { ...preview, shown_after_ms: shownAt - started, still_shown_at_end: stillShown },
    failed,
    web_process_alive_at_end: webProcessAlive,
    frames: frameFigures(gaps.slice(1)),
    targets: { thumbnails_per_second: '>= 2', p95_ms: '<= 100' },
  });
  expect(done).toBeGreaterThan(0);
});

// Types a search into the field one character every `interval` ms, as input
// events; gives the delay from each keystroke to the next frame.
const typingScript = `async (text, interval) => {
  const field = document.querySelector('[data-testid="library-search"]');
  const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
  const frame = () => new Promise((r) => requestAnimationFrame(r));
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  const toFrame = [];
  for (let i = 1; i <= text.length; i++) {
    const key = performance.now();
    setValue.call(field, text.slice(0, i));
    field.dispatchEvent(new Event('input', { bubbles: true }));
    await frame();
    toFrame.push(performance.now() - key);
    await sleep(interval);
  }
  return toFrame;
}`;

// 3,000 models without thumbnails (the 200 files, each stored 15 times): the
// library page opened, and once its queue is under way a search typed at one
// key per 120 ms, then cleared, three times over.
it('typing a search on 3,000 models while the queue runs', async () => {
  const files = benchModels(modelDir);
  const models: BenchModel[] = Array.from({ length: 3_000 }, (_, i) => ({ ...files[i % files.length]!, id: `c${String(i).padStart(4, '0')}` }));
  const ids = new Set(models.map((m) => m.id));
  const home = mkdtempSync(join(tmpdir(), 'kelvane-bench-thumbs-typing-'));
  const queue = await startApp({ home });
  app = queue;
  await openSettings(queue);
  const vault = seedVault(queue.home, models);
  await queue.run(`() => document.querySelector('a[href="/models"]').click()`);
  await queue.driver.wait(async () => (await queue.run<boolean>(`() => !!document.querySelector('[data-testid="library-search"]') && !document.querySelector('[data-testid="library-loading"]')`)) === true, 60_000);
  // The queue under way: a few thumbnails made.
  await queue.driver.wait(async () => thumbnailsIn(vault, ids) >= 5, 120_000);
  const toFrame: number[] = [];
  let duringTyping = 0;
  for (let round = 0; round < 3; round++) {
    const before = thumbnailsIn(vault, ids);
    toFrame.push(...(await queue.run<number[]>(typingScript, 'Bench c1', 120)));
    duringTyping += thumbnailsIn(vault, ids) - before;
    toFrame.push(...(await queue.run<number[]>(`async (interval) => {
      const field = document.querySelector('[data-testid="library-search"]');
      const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
      const key = performance.now();
      setValue.call(field, '');
      field.dispatchEvent(new Event('input', { bubbles: true }));
      await new Promise((r) => requestAnimationFrame(r));
      const gap = performance.now() - key;
      await new Promise((r) => setTimeout(r, interval));
      return [gap];
    }`, 120)));
    // The queue goes on between rounds.
    const resumed = thumbnailsIn(vault, ids);
    await queue.driver.wait(async () => thumbnailsIn(vault, ids) > resumed, 60_000).catch(() => undefined);
  }
  const made = thumbnailsIn(vault, ids);
  await closeApp();
  rmSync(home, { recursive: true, force: true });
  writeResult('page-thumbnails-typing', {
    label,
    binary: process.env.KELVANE_BIN,
    models: models.length,
    thumbnails_made: made,
    thumbnails_while_typing: duringTyping,
    keystroke_to_frame: { ...frameFigures(toFrame), all: toFrame.map(Math.round) },
    targets: { p95_ms: '<= 100' },
  });
  expect(toFrame.length).toBeGreaterThan(0);
});
