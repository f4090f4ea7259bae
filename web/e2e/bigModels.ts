// Large STL models for the heavy end-to-end measurements and the shell
// benchmark: a generated binary STL seeded straight into a vault, and the
// times of selecting it in the library (first frame of the model, longest gap
// between two frames of the page, estimate shown).
import { spawnSync } from 'node:child_process';
import { mkdirSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By } from 'selenium-webdriver';
import { runDriver, type App } from './harness';

/** A binary STL of `n` small random triangles (50 MB for a million). */
export function bigStl(n: number): Buffer {
  const b = Buffer.alloc(84 + 50 * n);
  b.writeUInt32LE(n, 80);
  let s = 7;
  const r = () => ((s = (s * 1103515245 + 12345) >>> 0) / 2 ** 32) * 100;
  for (let i = 0; i < n; i++) {
    let at = 84 + 50 * i + 12;
    const x = r(),
      y = r(),
      z = r();
    for (let k = 0; k < 3; k++, at += 12) {
      b.writeFloatLE(x + r() / 50, at);
      b.writeFloatLE(y + r() / 50, at + 4);
      b.writeFloatLE(z + r() / 50, at + 8);
    }
  }
  return b;
}

/**
 * Writes a model row for each STL of `triangles` triangles into the vault of
 * `home` (its file under models/<id>/), with a thumbnail so that the library
 * renders none. Answers the ids in order.
 */
export function seedBigStls(home: string, thumbnail: string, triangles: number[]): string[] {
  mkdirSync(join(home, 'Documents'), { recursive: true });
  const vault = runDriver(home, [{ cmd: 'get_vault_path' }])[0]!.ok as string;
  const lines = ['BEGIN;'];
  const ids = triangles.map((n, i) => {
    const id = `big-${n}`;
    const dir = join(vault, 'models', id);
    mkdirSync(dir, { recursive: true });
    const file = join(dir, `${id}.stl`);
    writeFileSync(file, bigStl(n));
    const at = new Date(Date.UTC(2026, 0, 5, 12) + i * 1000).toISOString().replace('Z', '+00:00');
    const meta = JSON.stringify({ file_size: statSync(file).size });
    lines.push(
      `INSERT INTO models (id, name, description, category, extension, original_filename, file_path, thumbnail_path, metadata, created_at, updated_at, maker_category) VALUES ('${id}', '${n} triangles', NULL, 'THREE_D', 'stl', '${id}.stl', '${file}', '${thumbnail}', '${meta}', '${at}', '${at}', 'other');`,
    );
    return id;
  });
  lines.push('COMMIT;');
  const run = spawnSync('sqlite3', [join(vault, 'db', 'vault.db')], { input: lines.join('\n'), encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`sqlite3 failed: ${run.stderr}`);
  return ids;
}

export interface SelectionTimes {
  firstFrameMs: number;
  estimateMs: number;
  /** The longest gap between two frames from the click until a second after both. */
  longestFrameGapMs: number;
  /** The same until the first frame of the model, and after it. */
  longestGapBeforeModelMs: number;
  longestGapAfterModelMs: number;
  /** The median gap in the second after: the cost of drawing the model. */
  medianGapAfterModelMs: number;
}

/**
 * Opens the 3D models of the library, selects the model `id` and times, from
 * the click: the frame that first shows the model, the estimate's footer, and
 * the longest gap between two animation frames of the page until one second
 * after both.
 */
export async function timeSelection(app: App, id: string, timeout = 120_000): Promise<SelectionTimes> {
  const d = app.driver;
  await d.get('kelvane://localhost/models');
  await d.wait(async () => (await d.findElements(By.css('[data-testid="library-count"]'))).length > 0, 20_000);
  await d.findElement(By.xpath('//button[contains(., "3D Models")]')).click();
  const card = await d.wait(
    async () => (await d.findElements(By.css(`[data-testid="model-card"][data-model-id="${id}"]`)))[0] ?? null,
    20_000,
  );
  // Frames and the two moments are recorded in the page itself, so that a
  // page busy with the file delays neither measurement.
  await app.run(`() => {
    const gaps = (window.__frameGaps = []);
    let last = performance.now();
    const tick = (t) => { gaps.push([t, t - last]); last = t; window.__frameLoop = requestAnimationFrame(tick); };
    window.__frameLoop = requestAnimationFrame(tick);
    window.__shownAt = window.__estimateAt = undefined;
    window.__clickedAt = performance.now();
    document.addEventListener('click', () => { window.__clickedAt = performance.now(); }, { once: true, capture: true });
    new MutationObserver((_, observer) => {
      window.__shownAt ??= document.querySelector('[data-model-shown]') ? performance.now() : undefined;
      const vol = [...document.querySelectorAll('[data-testid="print-estimate"] p')].some((p) => p.textContent.startsWith('Vol: '));
      window.__estimateAt ??= vol ? performance.now() : undefined;
      if (window.__shownAt && window.__estimateAt) observer.disconnect();
    }).observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });
  }`);
  await card!.click();
  await d.wait(
    async () =>
      (await app.run<[number, number] | null>(
        `() => window.__shownAt && window.__estimateAt ? [window.__shownAt, window.__estimateAt] : null`,
      )) ?? null,
    timeout,
  );
  await new Promise((r) => setTimeout(r, 1000));
  return app.run<SelectionTimes>(`() => {
    cancelAnimationFrame(window.__frameLoop);
    const from = window.__clickedAt;
    const frames = window.__frameGaps.filter(([t]) => t > from);
    const longest = (fs) => Math.round(Math.max(0, ...fs.map(([, g]) => g)));
    const after = frames.filter(([t]) => t > window.__shownAt).map(([, g]) => g).sort((a, b) => a - b);
    return {
      firstFrameMs: Math.round(window.__shownAt - from),
      estimateMs: Math.round(window.__estimateAt - from),
      longestFrameGapMs: longest(frames),
      longestGapBeforeModelMs: longest(frames.filter(([t]) => t <= window.__shownAt)),
      longestGapAfterModelMs: longest(frames.filter(([t]) => t > window.__shownAt)),
      medianGapAfterModelMs: Math.round(after[Math.floor(after.length / 2)] ?? 0),
    };
  }`);
}
