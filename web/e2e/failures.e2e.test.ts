// A failed action in the real window: with the vault's database made
// read-only while the window runs (reads work, every write fails), deleting
// a model from its card shows the failure notice on screen, readable in both
// themes, and the card and the model's file stay.
import { spawnSync } from 'node:child_process';
import { chmodSync, existsSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { By } from 'selenium-webdriver';
import { retryWhileReplaced, startApp, testdataDir, type App } from './harness';

const READ_ONLY = 'attempt to write a readonly database';
const allModels = { category: null, extension: null, projectId: null, tagId: null, search: null, makerCategory: null };

// Makes `file` refuse writes and returns the undoing. The immutable flag
// holds for root too (as CI runs); where the file system has no such flag,
// root gets a read-only bind mount over the file and other users a file
// without write permission.
function refuseWrites(file: string): () => void {
  const run = (cmd: string, ...args: string[]) => spawnSync(cmd, args, { encoding: 'utf8' }).status === 0;
  if (run('chattr', '+i', file)) return () => void run('chattr', '-i', file);
  if (process.getuid?.() !== 0) {
    chmodSync(file, 0o444);
    return () => chmodSync(file, 0o644);
  }
  if (run('mount', '--bind', file, file)) {
    if (run('mount', '-o', 'remount,ro,bind', file)) return () => void run('umount', file);
    run('umount', file);
  }
  throw new Error(`can't make ${file} refuse writes: no chattr, no read-only bind mount`);
}

// The contrast ratio of the element's text against the notice's background.
const contrastScript = `(selector) => {
  const rgb = (c) => c.match(/\\d+(\\.\\d+)?/g).slice(0, 3).map(Number);
  const lum = (c) => {
    const [r, g, b] = rgb(c).map((v) => { v /= 255; return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const text = getComputedStyle(document.querySelector(selector)).color;
  const back = getComputedStyle(document.querySelector('[data-testid="failure-notice"]')).backgroundColor;
  const [hi, lo] = [lum(text), lum(back)].sort((a, b) => b - a);
  return (hi + 0.05) / (lo + 0.05);
}`;

describe('a failed delete in the window', () => {
  let app: App;
  let model: { id: string; file_path: string };
  let restore: (() => void) | null = null;

  beforeAll(async () => {
    const stl = join(testdataDir, 'meshes', 'stl', 'trimesh', 'soup.stl');
    app = await startApp({
      seed: [
        { cmd: 'import_model', args: { filePath: stl, name: 'Shelf Bracket', description: null, makerCategory: null } },
      ],
    });
    const models = await app.invoke<{ id: string; file_path: string }[]>('get_models', allModels);
    model = models[0]!;
  });

  afterAll(async () => {
    restore?.();
    await app?.close();
  });

  const card = () => app.driver.findElements(By.css(`[data-testid="model-card"][data-model-id="${model.id}"]`));
  const notices = () => app.driver.findElements(By.css('[data-testid="failure-notice"]'));

  async function deleteFromCard(): Promise<void> {
    // The list may be loaded again after a failure, replacing the card under the pointer.
    await retryWhileReplaced(async () => {
      const [tile] = await card();
      if (!tile) throw Object.assign(new Error('no card'), { name: 'NoSuchElementError' });
      await app.driver.actions().move({ origin: tile }).perform();
      await tile.findElement(By.css('[data-testid="model-card-menu"]')).click();
      await tile.findElement(By.xpath('.//button[@role="menuitem"][normalize-space()="Delete"]')).click();
    });
  }

  it("shows what failed with the database's text, in view and readable; the card and the file stay", async () => {
    await app.driver.wait(async () => (await card()).length === 1, 20_000, 'the card');
    restore = refuseWrites(join(app.vault, 'db', 'vault.db'));
    // Reads still work; writes fail.
    expect('ok' in (await app.call('get_tags'))).toBe(true);
    expect(await app.call('create_tag', { name: 'probe' })).toEqual({ err: READ_ONLY });

    // The confirmation prompt has its own test; here it is answered yes.
    await app.run(`() => { window.confirm = () => true; }`);
    await deleteFromCard();
    await app.driver.wait(async () => (await notices()).length === 1, 20_000, 'the failure notice');
    const [notice] = await notices();
    // The pointer over the notice holds it while it is looked at.
    await app.driver.actions().move({ origin: notice! }).perform();
    expect(await notice!.getAttribute('role')).toBe('alert');
    expect(await notice!.findElement(By.css('[data-testid="failure-notice-subject"]')).getText()).toBe(
      'Couldn\'t delete "Shelf Bracket"',
    );
    expect(await notice!.findElement(By.css('[data-testid="failure-notice-detail"]')).getText()).toBe(READ_ONLY);

    const inView = await app.run<boolean>(`() => {
      const r = document.querySelector('[data-testid="failure-notice"]').getBoundingClientRect();
      return r.width > 0 && r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight;
    }`);
    expect(inView).toBe(true);
    const wasDark = await app.run<boolean>(`() => document.documentElement.classList.contains('dark')`);
    for (const theme of ['light', 'dark']) {
      await app.run(`(dark) => document.documentElement.classList.toggle('dark', dark)`, theme === 'dark');
      for (const part of ['subject', 'detail']) {
        const contrast = await app.run<number>(contrastScript, `[data-testid="failure-notice-${part}"]`);
        expect(contrast, `the ${part}'s contrast in the ${theme} theme`).toBeGreaterThanOrEqual(4.5);
      }
      await app.screenshot(`failed-delete-${theme}`);
    }
    await app.run(`(dark) => document.documentElement.classList.toggle('dark', dark)`, wasDark);

    // Nothing was deleted: the card, the record and the stored file stay.
    expect(await card()).toHaveLength(1);
    const ids = (await app.invoke<{ id: string }[]>('get_models', allModels)).map((m) => m.id);
    expect(ids).toContain(model.id);
    expect(existsSync(model.file_path)).toBe(true);

    await notice!.findElement(By.css('button[aria-label="Dismiss"]')).click();
    await app.driver.wait(async () => (await notices()).length === 0, 10_000, 'the notice closes');
  });

  it('once writes work again, the same delete goes through', async () => {
    restore?.();
    restore = null;
    await deleteFromCard();
    await app.driver.wait(async () => (await card()).length === 0, 20_000, 'the card goes');
    expect(await notices()).toHaveLength(0);
  });
});
