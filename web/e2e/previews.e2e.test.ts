// End-to-end tests of the drawing previews on a project's page in the
// application window: each SVG drawing without a thumbnail gets its own
// picture stored, the laser-file card shows all of its text from the minimum
// window size up, and drawings lie on a white sheet in both themes. The vault
// is filled through the command driver before the window opens.

import { copyFileSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { By } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { makeHome, removeHome, runDriver, startApp, testdataDir, type App } from './harness';

interface Seeded {
  id: string;
  name: string;
}

// Two drawings filled with one colour each, so that a stored picture tells
// which drawing it was made from.
const filledSquare = (colour: string) =>
  `<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40"><rect width="40" height="40" fill="${colour}"/></svg>`;

const LASER_LINE = 'No preview available for this format. Open the file in your laser software to view it.';

function seedProject(home: string, src: string) {
  const file = (name: string, from: string | { text: string }) => {
    const path = join(src, name);
    if (typeof from === 'string') copyFileSync(from, path);
    else writeFileSync(path, from.text);
    return path;
  };
  const polygon = join(testdataDir, 'drawings', 'svg', 'trimesh', 'polygon.svg');
  const entries: Array<[string, string]> = [
    ['Red Square', file('red.svg', { text: filledSquare('#ff0000') })],
    ['Blue Square', file('blue.svg', { text: filledSquare('#0000ff') })],
    ['Black Outline', file('outline.svg', polygon)],
    ['Untouched Outline', file('untouched.svg', polygon)],
    ['Wrench', file('wrench.dxf', join(testdataDir, 'drawings', 'dxf', 'trimesh', 'wrench.dxf'))],
    ['Workshop Door Sign With A Long Name', file('workshop-door-sign-with-a-long-file-name.ai', polygon)],
  ];
  const [project] = runDriver(home, [{ cmd: 'create_project', args: { name: 'Signs' } }]).map((a) => a.ok as Seeded);
  const models = runDriver(
    home,
    entries.map(([name, filePath]) => ({
      cmd: 'import_file_to_project',
      args: { projectId: project!.id, filePath, name, description: null, makerCategory: null },
    })),
  ).map((a, i) => {
    if (!a.ok) throw new Error(`import of ${entries[i]![0]} failed: ${JSON.stringify(a.err)}`);
    return a.ok as Seeded;
  });
  const id = (name: string) => models.find((m) => m.name === name)!.id;
  return { projectId: project!.id, id };
}

describe('drawing previews on a project page', () => {
  let app: App;
  let seeded: ReturnType<typeof seedProject>;
  const home = makeHome('previews');
  const src = mkdtempSync(join(tmpdir(), 'kelvane-previews-src-'));

  beforeAll(async () => {
    mkdirSync(join(home, 'Documents'), { recursive: true });
    seeded = seedProject(home, src);
    app = await startApp({ home });
  });

  afterAll(async () => {
    await app?.close();
    await removeHome(home);
    rmSync(src, { recursive: true, force: true });
  });

  const until = <T>(script: string, what: string, ...args: unknown[]) =>
    app.driver.wait(async () => (await app.run<T>(script, ...args)) || null, 30_000, what) as Promise<T>;

  async function openProject(theme: 'light' | 'dark' = 'light'): Promise<void> {
    await app.run('(theme) => localStorage.setItem("theme", theme)', theme);
    await app.driver.get(`kelvane://localhost/projects/${seeded.projectId}`);
    await until(
      `(theme) => document.documentElement.classList.contains('dark') === (theme === 'dark') &&
        document.querySelectorAll('[data-testid="model-card"]').length === 6`,
      'the project page never showed its six models',
      theme,
    );
  }

  // Selects a card and waits until the detail panel shows that model and has
  // come to rest.
  async function select(name: string): Promise<void> {
    await app.driver.findElement(By.css(`[data-testid="model-card"][data-model-id="${seeded.id(name)}"]`)).click();
    await until(
      `(name) => {
        const h = document.querySelector('[data-testid="model-detail-panel"] h2');
        return h && h.textContent === name && document.getAnimations().length === 0;
      }`,
      `the panel never showed ${name}`,
      name,
    );
  }

  async function storedThumbnail(name: string): Promise<string> {
    return until<string>(
      `(id) => window.__KELVANE__.invoke('get_models', { category: null, extension: null, projectId: null, tagId: null, search: null, makerCategory: null })
        .then((models) => models.find((m) => m.id === id).thumbnail_path)`,
      `no thumbnail was stored for ${name}`,
      seeded.id(name),
    );
  }

  // The colour at the centre of a stored picture, read in the page.
  const centreColour = (path: string) =>
    app.run<number[]>(
      `(path) => fetch('asset://localhost/' + encodeURIComponent(path))
        .then((r) => r.blob())
        .then((b) => createImageBitmap(b))
        .then((bitmap) => {
          const c = document.createElement('canvas');
          c.width = bitmap.width;
          c.height = bitmap.height;
          const ctx = c.getContext('2d');
          ctx.drawImage(bitmap, 0, 0);
          return [...ctx.getImageData(bitmap.width / 2, bitmap.height / 2, 1, 1).data].slice(0, 3);
        })`,
      path,
    );

  it('stores each SVG drawing without a thumbnail its own picture when moving from one to the next', async () => {
    await openProject();
    await select('Red Square');
    const red = await storedThumbnail('Red Square');
    await select('Blue Square');
    const blue = await storedThumbnail('Blue Square');
    expect(await centreColour(red)).toEqual([255, 0, 0]);
    expect(await centreColour(blue)).toEqual([0, 0, 255]);
    // The panel shows the second drawing.
    expect(await app.run('() => document.querySelector("[data-testid=svg-drawing] rect").getAttribute("fill")')).toBe(
      '#0000ff',
    );
  });

  // Every text of the card, with what hides any part of it: a clipping
  // ancestor, the window's edge, or its own overflow.
  const hiddenTexts = () =>
    app.run<string[]>(`() => {
      const card = document.querySelector('[data-testid="laser-file-info"]');
      const hidden = [];
      for (const e of card.querySelectorAll('*')) {
        if (![...e.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim() !== '')) continue;
        const r = e.getBoundingClientRect();
        let clip = { left: 0, top: 0, right: innerWidth, bottom: innerHeight };
        for (let a = e.parentElement; a; a = a.parentElement) {
          const s = getComputedStyle(a);
          if (s.overflowX === 'visible' && s.overflowY === 'visible') continue;
          const ar = a.getBoundingClientRect();
          clip = {
            left: Math.max(clip.left, ar.left), top: Math.max(clip.top, ar.top),
            right: Math.min(clip.right, ar.right), bottom: Math.min(clip.bottom, ar.bottom),
          };
        }
        const outside = r.left < clip.left - 0.5 || r.top < clip.top - 0.5 || r.right > clip.right + 0.5 || r.bottom > clip.bottom + 0.5;
        const cut = e.scrollWidth > e.clientWidth + 1 || e.scrollHeight > e.clientHeight + 1;
        if (r.width === 0 || outside || (cut && getComputedStyle(e).overflow !== 'visible')) hidden.push(e.textContent);
      }
      return hidden;
    }`);

  it.each([
    [1280, 800],
    [900, 600],
  ])('shows every text of the laser-file card at %i by %i', async (width, height) => {
    await app.driver.manage().window().setRect({ width, height });
    await until(
      '(w, h) => innerWidth === w && innerHeight === h',
      `the window never became ${width} by ${height}`,
      width,
      height,
    );
    await openProject();
    await select('Workshop Door Sign With A Long Name');
    const card = await app.driver.findElement(By.css('[data-testid="laser-file-info"]'));
    expect(await card.getText()).toContain(LASER_LINE);
    expect(await hiddenTexts()).toEqual([]);
    await app.screenshot(`laser-card-${width}x${height}`);
  });

  // The resolved colour of the theme's border variable.
  const themeBorder = () =>
    app.run<string>(`() => {
      const probe = document.createElement('div');
      probe.style.color = 'var(--mw-border)';
      document.body.appendChild(probe);
      const colour = getComputedStyle(probe).color;
      probe.remove();
      return colour;
    }`);

  const looks = (selector: string) =>
    app.run<{ background: string; border: string; width: string } | null>(
      `(selector) => {
        const e = document.querySelector(selector);
        if (!e) return null;
        const s = getComputedStyle(e);
        return { background: s.backgroundColor, border: s.borderTopColor, width: s.borderTopWidth };
      }`,
      selector,
    );

  it.each(['light', 'dark'] as const)(
    'lays SVG and DXF drawings on a white sheet with a hairline border in the %s theme',
    async (theme) => {
      await app.driver.manage().window().setRect({ width: 1280, height: 800 });
      await openProject(theme);
      const border = await themeBorder();
      expect(border).toBe(theme === 'dark' ? 'rgb(42, 42, 42)' : 'rgb(224, 224, 224)');
      const sheet = { background: 'rgb(255, 255, 255)', border, width: '1px' };

      // A card that shows the drawing itself, for a drawing never opened.
      const untouched = `[data-testid="model-card"][data-model-id="${seeded.id('Untouched Outline')}"] img`;
      await until(
        '(s) => { const i = document.querySelector(s); return i && i.complete && i.naturalWidth > 0; }',
        'the drawing card never loaded',
        untouched,
      );
      expect(await looks(untouched)).toEqual(sheet);
      await app.screenshot(`previews-${theme}-cards`);

      await select('Black Outline');
      await until('() => !!document.querySelector("[data-testid=svg-drawing] svg")', 'the SVG drawing never showed');
      expect(await looks('[data-testid="svg-surface"]')).toEqual(sheet);
      await app.screenshot(`previews-${theme}-svg`);

      await select('Wrench');
      await until(
        '() => { const c = document.querySelector("[data-testid=dxf-canvas]"); return c && c.style.display !== "none"; }',
        'the DXF drawing never showed',
      );
      expect((await looks('[data-testid="dxf-canvas"]'))?.border).toBe(border);
      const corner = await app.run<number[]>(
        '() => [...document.querySelector("[data-testid=dxf-canvas]").getContext("2d").getImageData(1, 1, 1, 1).data]',
      );
      expect(corner).toEqual([255, 255, 255, 255]);
      await app.screenshot(`previews-${theme}-dxf`);
    },
  );
});
