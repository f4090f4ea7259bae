// End-to-end tests of long grids in the application window, with a vault of
// 300 library cards: dialogs, the wizard and card menus stand above the grid
// and take the clicks meant for them; a project's card renames and deletes
// the project; the toolbar holds at the minimum window size of 900 by 600.

import { copyFileSync, existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { By, until, type WebElement } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { countOf, invokeEach, makeHome, removeHome, startApp, testdataDir, waitForSelector, type App } from './harness';
import { seedLargeVault } from './largeVault';

interface Seeded {
  id: string;
  name: string;
  folder_path?: string | null;
}

// 297 seeded groups (320 models, ten projects of three) and, newest of all
// and so on the first row, the project "Workshop" of two imported files with
// a folder of its own.
function seedVault(home: string) {
  seedLargeVault(home, { models: 320, projects: 10, perProject: 3, fullThumbnails: false });
  const src = mkdtempSync(join(tmpdir(), 'kelvane-grids-src-'));
  const stl = join(testdataDir, 'meshes', 'stl', 'trimesh', 'soup.stl');
  const [workshop] = invokeEach<Seeded>(home, [{ cmd: 'create_project', args: { name: 'Workshop' } }]);
  const models = invokeEach<Seeded>(
    home,
    ['bench-vice', 'tool-rack'].map((name) => {
      const path = join(src, `${name}.stl`);
      copyFileSync(stl, path);
      return {
        cmd: 'import_file_to_project',
        args: { projectId: workshop.id, filePath: path, name, description: null, makerCategory: null },
      };
    }),
  );
  rmSync(src, { recursive: true, force: true });
  // The folder is made by the first import.
  const [withFolder] = invokeEach<Seeded>(home, [{ cmd: 'get_project', args: { id: workshop.id } }]);
  return { workshop: withFolder, models };
}

const cardsLine = '301 projects · 322 files';

async function countText(app: App): Promise<string> {
  return app.run<string>(`() => document.querySelector('[data-testid="library-count"]')?.textContent ?? ''`);
}

async function openLibrary(app: App, line = cardsLine): Promise<void> {
  await app.driver.get('kelvane://localhost/models');
  await app.driver.wait(
    async () => (await countText(app)) === line && (await countOf(app, '[data-testid="library-loading"]')) === 0,
    20_000,
    `the library never showed ${line}`,
  );
}

// Whether the element is the topmost thing at its own centre, i.e. a click
// there reaches it.
async function onTop(app: App, element: WebElement): Promise<boolean> {
  return app.run<boolean>(
    `(e) => { const r = e.getBoundingClientRect(); const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2); return hit === e || e.contains(hit); }`,
    element,
  );
}

async function firstCard(app: App): Promise<WebElement> {
  return app.driver.findElement(By.css('[data-testid="model-card"]'));
}

// Opens the card's menu and gives the entry; the entry must be on top.
async function menuEntry(app: App, tile: WebElement, button: string, entry: string): Promise<WebElement> {
  await app.driver.actions().move({ origin: tile }).perform();
  await tile.findElement(By.css(button)).click();
  const item = await tile.findElement(By.xpath(`.//button[@role="menuitem"][normalize-space()="${entry}"]`));
  expect(await onTop(app, item)).toBe(true);
  return item;
}

// The first card's text as laid out (WebDriver's visible text leaves out an
// ellipsis-cut name in this engine).
const firstCardText = `() => document.querySelector('[data-testid="model-card"]')?.textContent ?? ''`;

async function path(app: App): Promise<string> {
  return app.run<string>('() => location.pathname');
}

describe('long grids', () => {
  let app: App;
  let home: string;
  let seeded: ReturnType<typeof seedVault>;

  beforeAll(async () => {
    home = makeHome('grids');
    seeded = seedVault(home);
    app = await startApp({ home });
    await app.driver.manage().window().setRect({ width: 1280, height: 800 });
    await openLibrary(app);
  });

  afterAll(async () => {
    await app?.close();
    await removeHome(home);
  });

  it('the Edit dialog and the wizard open above the grid and take their clicks', async () => {
    // The second card is a solo model; its dialog is the Edit Model dialog.
    const tiles = await app.driver.findElements(By.css('[data-testid="model-card"]'));
    const solo = tiles[1];
    await (await menuEntry(app, solo, '[data-testid="model-card-menu"]', 'Edit')).click();
    const dialog = await app.driver.wait(
      until.elementLocated(By.css('[role="dialog"][aria-label="Edit Model"]')),
      10_000,
    );
    const cancel = await dialog.findElement(By.xpath('.//button[normalize-space()="Cancel"]'));
    expect(await onTop(app, cancel)).toBe(true);
    await cancel.click();
    await waitForSelector(app, '[role="dialog"]', false);
    expect(await path(app)).toBe('/models');
    expect(await countOf(app, '[data-testid="model-detail-panel"]')).toBe(0);

    await app.driver.findElement(By.xpath('//button[normalize-space()="Upload"]')).click();
    const wizard = await app.driver.wait(until.elementLocated(By.css('[data-testid="import-wizard"]')), 20_000);
    const close = await wizard.findElement(By.css('button[aria-label="Close"]'));
    expect(await onTop(app, close)).toBe(true);
    await app.screenshot('grids-wizard-over-grid');
    await close.click();
    await waitForSelector(app, '[data-testid="import-wizard"]', false);
    expect(await path(app)).toBe('/models');
  });

  it("a project's card renames the project and deletes it with its models and folder", async () => {
    const { workshop, models } = seeded;
    const tile = await firstCard(app);
    expect(await tile.getAttribute('data-model-id')).toMatch(new RegExp(`^(${models.map((m) => m.id).join('|')})$`));

    await (await menuEntry(app, tile, '[data-testid="model-card-menu"]', 'Edit')).click();
    const dialog = await app.driver.wait(
      until.elementLocated(By.css('[role="dialog"][aria-label="Rename Project"]')),
      10_000,
    );
    const field = await dialog.findElement(By.css('input'));
    expect(await field.getAttribute('value')).toBe('Workshop');
    await field.clear();
    await field.sendKeys('Garage Workshop');
    await dialog.findElement(By.xpath('.//button[normalize-space()="Save"]')).click();
    await waitForSelector(app, '[role="dialog"]', false);
    await app.driver.wait(
      async () => (await app.run<string>(firstCardText)).includes('Garage Workshop'),
      10_000,
      'the card never showed the new name',
    );
    const renamed = await app.invoke<Seeded>('get_project', { id: workshop.id });
    expect(renamed.name).toBe('Garage Workshop');
    // The models keep their own names.
    for (const m of models) expect((await app.invoke<Seeded>('get_model', { id: m.id })).name).toBe(m.name);

    await (await menuEntry(app, await firstCard(app), '[data-testid="model-card-menu"]', 'Delete')).click();
    const prompt = await app.driver.wait(until.alertIsPresent(), 10_000);
    expect(await prompt.getText()).toBe(
      'Delete project "Garage Workshop"? Its models and their files will be deleted too.',
    );
    await prompt.accept();
    await app.driver.wait(
      async () => (await countText(app)) === '300 projects · 320 files',
      20_000,
      'the project never left the grid',
    );
    const projects = await app.invoke<Seeded[]>('get_projects');
    expect(projects.map((p) => p.id)).not.toContain(workshop.id);
    expect(workshop.folder_path).toBeTruthy();
    expect(existsSync(workshop.folder_path as string)).toBe(false);
    for (const m of models) {
      const answer = await app.call('get_model', { id: m.id });
      expect(answer.err).toBe('Query returned no rows');
    }
  });

  it("a project card's menu on the first row of the projects list is above the next row", async () => {
    await app.driver.get('kelvane://localhost/projects');
    await app.driver.wait(async () => (await countOf(app, '[data-testid="project-card"]')) === 10, 20_000);
    const tile = await app.driver.findElement(By.css('[data-testid="project-card"]'));
    const name = await app.run<string>(`() => document.querySelector('[data-testid="project-name"]').textContent`);
    await (await menuEntry(app, tile, '[data-testid="project-menu-button"]', 'Delete')).click();
    const prompt = await app.driver.wait(until.alertIsPresent(), 10_000);
    expect(await prompt.getText()).toBe(`Delete project "${name}"? Its models and their files will be deleted too.`);
    await prompt.dismiss();
    expect(await path(app)).toBe('/projects');
    expect(await countOf(app, '[data-testid="project-card"]')).toBe(10);
  });

  it('at 900 by 600 the toolbar stays on one line, uncovered, with the panel open too', async () => {
    await app.driver.manage().window().setRect({ width: 900, height: 600 });
    await app.driver.wait(async () => (await app.run<number>('() => window.innerWidth')) === 900, 10_000);
    await openLibrary(app, '300 projects · 320 files');

    // The toolbar's controls, their boxes and whether each is on top.
    const measure = () =>
      app.run<{
        searchWidth: number;
        rem: number;
        tops: number[];
        covered: string[];
        columns: number;
        nameFits: boolean;
      }>(`() => {
        const search = document.querySelector('[data-testid="library-search"]');
        const bar = search.closest('[data-testid="library-toolbar"]');
        const controls = [...bar.querySelectorAll('button, input')];
        const covered = controls.filter((e) => {
          const r = e.getBoundingClientRect();
          const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
          return !(hit === e || e.contains(hit));
        }).map((e) => e.getAttribute('aria-label') || e.textContent);
        const card = document.querySelector('[data-testid="model-card"]');
        const name = card.querySelector('p');
        const ctx = document.createElement('canvas').getContext('2d');
        ctx.font = getComputedStyle(name).font;
        const row = card.parentElement.parentElement;
        return {
          searchWidth: search.getBoundingClientRect().width,
          rem: parseFloat(getComputedStyle(document.documentElement).fontSize),
          tops: controls.map((e) => Math.round(e.getBoundingClientRect().top + e.getBoundingClientRect().height / 2)),
          covered,
          columns: row.children.length,
          nameFits: ctx.measureText('Castle Tower').width <= name.clientWidth,
        };
      }`);

    const check = async (screen: string) => {
      const m = await measure();
      await app.screenshot(screen);
      console.log(`${screen}: search field ${m.searchWidth} px, ${m.columns} columns`);
      expect(m.searchWidth).toBeGreaterThanOrEqual(12 * m.rem);
      expect(m.covered).toEqual([]);
      // One line: every control's middle within a few pixels of the others'.
      expect(Math.max(...m.tops) - Math.min(...m.tops)).toBeLessThanOrEqual(4);
      expect(m.columns).toBeGreaterThanOrEqual(2);
      expect(m.nameFits).toBe(true);
    };
    await check('library-toolbar-900x600');

    const tiles = await app.driver.findElements(By.css('[data-testid="model-card"]'));
    await tiles[0].click();
    await app.driver.wait(async () => (await countOf(app, '[data-testid="model-detail-panel"]')) === 1, 20_000);
    // Let the grid settle into its narrower width.
    await app.driver.wait(async () => {
      const before = await app.run<string>(
        `() => JSON.stringify(document.querySelector('[data-testid="model-card"]').getBoundingClientRect())`,
      );
      await app.driver.sleep(150);
      return (
        before ===
        (await app.run<string>(
          `() => JSON.stringify(document.querySelector('[data-testid="model-card"]').getBoundingClientRect())`,
        ))
      );
    }, 15_000);
    await check('library-toolbar-900x600-panel');
    await app.driver.manage().window().setRect({ width: 1280, height: 800 });
  });
});
