// Card pictures in the application window: a card shows its stored
// thumbnail scaled for the card (made by the shell and kept in the user's
// cache folder), the detail panel the full-sized file, and asking for a size
// never changes the answer for a file that can't be scaled.

import { existsSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { By } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { invokeEach, makeHome, removeHome, startApp, waitForScript, waitForSelector, type App } from './harness';
import { thumbnailPng } from './largeVault';
import { pageUrl, waitLoaded } from './libraryPage';

interface Seeded {
  id: string;
  file_path: string;
}

// The card's picture once it has loaded: its address and natural and layout widths.
const cardPicture = `(id) => {
  const img = document.querySelector('[data-testid="model-card"][data-model-id="' + id + '"] img');
  if (!img || !img.complete || img.naturalWidth === 0) return null;
  return { src: img.currentSrc || img.src, natural: img.naturalWidth, layout: img.getBoundingClientRect().width };
}`;

describe('card pictures', () => {
  let app: App;
  let home: string;
  let src: string;
  let engraving: Seeded;

  beforeAll(async () => {
    home = makeHome('cards');
    src = mkdtempSync(join(tmpdir(), 'kelvane-cards-src-'));
    const picture = join(src, 'engraving.png');
    writeFileSync(picture, thumbnailPng(800));
    [engraving] = invokeEach<Seeded>(home, [
      { cmd: 'import_model', args: { filePath: picture, name: 'Engraving', description: null, makerCategory: null } },
    ]);
    // A thumbnail the size of a rendered one replaces the import's.
    invokeEach(home, [
      {
        cmd: 'save_thumbnail',
        args: { modelId: engraving.id, base64Data: `data:image/png;base64,${thumbnailPng(800).toString('base64')}` },
      },
    ]);
    app = await startApp({ home });
    await app.driver.manage().window().setRect({ width: 1280, height: 800 });
  });

  afterAll(async () => {
    await app?.close();
    await removeHome(home);
    rmSync(src, { recursive: true, force: true });
  });

  it('shows the scaled thumbnail on the card and the full-sized file in the detail panel', async () => {
    await app.driver.get(pageUrl);
    await waitForSelector(app, '[data-testid="library-count"]', true, 20_000);
    await app.driver.findElement(By.xpath('//button[contains(., "Laser & Cut Models")]')).click();
    await waitLoaded(app);
    const shown = await waitForScript<{ src: string; natural: number; layout: number }>(
      app,
      `return (${cardPicture})(${JSON.stringify(engraving.id)})`,
    );
    expect(shown.src).toMatch(/\?size=\d+$/);
    expect(shown.layout).toBeGreaterThan(100);
    expect(shown.natural).toBeLessThanOrEqual(2 * shown.layout);
    expect(shown.natural).toBeLessThan(800);

    // Kept in the cache folder, outside the vault.
    const cache = join(home, '.cache', 'kelvane', 'card-pictures');
    expect(existsSync(cache)).toBe(true);
    expect(readdirSync(cache).filter((n) => n.endsWith('.webp')).length).toBeGreaterThan(0);
    const vaultFiles = readdirSync(join(home, 'Documents', 'Kelvane'), { recursive: true }).map(String);
    expect(vaultFiles.filter((n) => n.endsWith('.webp'))).toEqual([]);

    await app.driver.findElement(By.css(`[data-testid="model-card"][data-model-id="${engraving.id}"]`)).click();
    const full = await waitForScript<number>(
      app,
      "const i = document.querySelector('[data-testid=image-preview] img'); return i && i.complete && i.naturalWidth",
    );
    expect(full).toBe(800);
  });

  it('answers a size for a file it cannot scale exactly as without one', async () => {
    const notPicture = join(src, 'notes.png');
    writeFileSync(notPicture, 'not a picture');
    const small = join(src, 'small.png');
    writeFileSync(small, thumbnailPng(64));
    const answers = await app.run<{ plain: string; sized: string }[]>(
      `async (paths) => {
        const answer = async (url) => {
          const r = await fetch(url);
          const body = new Uint8Array(await r.arrayBuffer());
          return JSON.stringify([r.status, r.headers.get('content-type'), body.length, Array.from(body.slice(0, 64))]);
        };
        const out = [];
        for (const p of paths) {
          const url = 'asset://localhost/' + encodeURIComponent(p);
          out.push({ plain: await answer(url), sized: await answer(url + '?size=256') });
        }
        return out;
      }`,
      [join(src, 'missing.png'), notPicture, small, src, 'relative/path.png'],
    );
    for (const { plain, sized } of answers) expect(sized).toBe(plain);
    expect(JSON.parse(answers[0].plain)[0]).toBe(404);
    expect(JSON.parse(answers[2].plain)[0]).toBe(200);
    expect(JSON.parse(answers[3].plain)[0]).toBe(403);
  });
});
