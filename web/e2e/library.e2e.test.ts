// End-to-end tests of the model library page and the Edit Model dialog in
// the application window, against a vault seeded through the command
// driver with the same HOME. The measurements with large libraries are in
// biglibrary.e2e.test.ts.

import { copyFileSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { By, until, type WebElement } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  allModels,
  countOf,
  invokeEach,
  makeHome,
  removeHome,
  retryWhileReplaced,
  startApp,
  testdataDir,
  waitForSelector,
  waitUntil,
  type App,
  type SeedLine,
} from './harness';
import { tinyPng } from './largeVault';
import { cardIds, pageUrl, waitCount, waitLoaded } from './libraryPage';

interface SeededModel {
  id: string;
  name: string;
  project_id: string | null;
}

// The small vault of the behaviour tests, imported through the command
// driver: the project "Castle Set" of three 3D models (the middle one with a
// stored thumbnail), two solo 3D models, a solo SVG and an OTHER file.
function seedSmallVault(home: string) {
  const src = mkdtempSync(join(tmpdir(), 'kelvane-library-src-'));
  const stl = join(testdataDir, 'meshes', 'stl', 'trimesh', 'soup.stl');
  const svg = join(testdataDir, 'drawings', 'svg', 'trimesh', 'polygon.svg');
  const file = (name: string, from?: string) => {
    const path = join(src, name);
    if (from) copyFileSync(from, path);
    else writeFileSync(path, 'notes\n');
    return path;
  };
  const [project] = invokeEach<{ id: string }>(home, [{ cmd: 'create_project', args: { name: 'Castle Set' } }]);
  const inProject = (name: string, path: string): SeedLine => ({
    cmd: 'import_file_to_project',
    args: { projectId: project.id, filePath: path, name, description: null, makerCategory: null },
  });
  const solo = (name: string, path: string, makerCategory: string | null): SeedLine => ({
    cmd: 'import_model',
    args: { filePath: path, name, description: null, makerCategory },
  });
  const [tower, wall, gate, notes, sign, bracket, gear] = invokeEach<SeededModel>(home, [
    inProject('Tower', file('tower.stl', stl)),
    inProject('Wall', file('wall.stl', stl)),
    inProject('Gate', file('gate.stl', stl)),
    solo('Notes', file('notes.txt'), null),
    solo('Door Sign', file('door-sign.svg', svg), 'tool'),
    solo('Shelf Bracket', file('shelf-bracket.stl', stl), 'replacement'),
    solo('Gear Wheel', file('gear-wheel.stl', stl), 'mechanical'),
  ]);
  invokeEach(home, [{ cmd: 'save_thumbnail', args: { modelId: wall.id, base64Data: tinyPng } }]);
  rmSync(src, { recursive: true, force: true });
  return { project, tower, wall, gate, notes, sign, bracket, gear };
}

async function openLibrary(app: App): Promise<void> {
  await app.driver.get(pageUrl);
  await waitForSelector(app, '[data-testid="library-count"]', true, 20_000);
  await waitLoaded(app);
}

async function card(app: App, id: string): Promise<WebElement> {
  return app.driver.findElement(By.css(`[data-testid="model-card"][data-model-id="${id}"]`));
}

// Waits until the card has stood still for a tenth of a second: a click
// computes its point before it is dispatched, and a grid that is still being
// laid out moves the card away from that point.
async function steady(app: App, id: string): Promise<void> {
  const rect = () =>
    app.run<string>(
      `(id) => JSON.stringify(document.querySelector('[data-testid="model-card"][data-model-id="' + id + '"]')?.getBoundingClientRect())`,
      id,
    );
  let last = await rect();
  await app.driver.wait(async () => {
    await app.driver.sleep(100);
    const now = await rect();
    // A card not laid out yet (the grid between two layouts) is not still.
    const still = now !== undefined && now === last;
    last = now;
    return still;
  }, 15_000);
}

// The card's text as laid out in the document (WebDriver's visible-text rule
// leaves out the ellipsis-cut name line in this engine).
async function cardText(app: App, id: string): Promise<string> {
  return app.run<string>(
    `(id) => document.querySelector('[data-testid="model-card"][data-model-id="' + id + '"]')?.textContent ?? ''`,
    id,
  );
}

// The model id of the card that carries the project's name.
async function projectCardId(app: App): Promise<string> {
  return app.run<string>(
    `() => [...document.querySelectorAll('[data-testid="model-card"]')].find((e) => e.textContent.includes('Castle Set'))?.dataset.modelId ?? ''`,
  );
}

// Chooses an entry of a card's menu (the menu button shows while hovered). The grid may replace
// the card (after a save, or as it lays its cards out anew) between its find and the click: it is
// found again.
async function cardMenu(app: App, id: string, entry: string): Promise<void> {
  await retryWhileReplaced(async () => {
    const tile = await card(app, id);
    await app.driver.actions().move({ origin: tile }).perform();
    await tile.findElement(By.css('[data-testid="model-card-menu"]')).click();
  });
  const item = By.xpath(
    `//*[@data-testid="model-card"][@data-model-id="${id}"]//button[@role="menuitem"][normalize-space()="${entry}"]`,
  );
  await retryWhileReplaced(async () => (await app.driver.findElement(item)).click());
}

// Wraps the page's fetch so that the arguments of every command request
// (a POST to ipc://localhost/<command>) are kept in window.__libraryCalls.
async function recordCalls(app: App): Promise<void> {
  await app.run(`() => {
    const original = window.fetch;
    window.__libraryCalls = [];
    window.fetch = function (input, init) {
      const url = String(input);
      if (url.startsWith('ipc://localhost/') && init && typeof init.body === 'string') {
        window.__libraryCalls.push([decodeURIComponent(url.slice(16)), JSON.parse(init.body)]);
      }
      return original.apply(this, arguments);
    };
  }`);
}

async function searchesSent(app: App): Promise<unknown[]> {
  return app.run<unknown[]>(
    `() => window.__libraryCalls.filter(([cmd]) => cmd === 'get_models').map(([, args]) => args.search)`,
  );
}

describe('the model library page', () => {
  let app: App;
  let home: string;
  let seeded: ReturnType<typeof seedSmallVault>;

  beforeAll(async () => {
    home = makeHome('library');
    seeded = seedSmallVault(home);
    app = await startApp({ home });
    await openLibrary(app);
  });

  afterAll(async () => {
    await app?.close();
    await removeHome(home);
  });

  it('lists the 3D models gathered by project; the type switch shows laser files; OTHER never shows', async () => {
    await waitCount(app, '3 projects · 5 files');
    const ids = await cardIds(app);
    expect(ids).toHaveLength(3);
    expect(ids).toEqual(expect.arrayContaining([seeded.gear.id, seeded.bracket.id]));
    expect(ids).not.toContain(seeded.notes.id);
    // The project's card stands for a model of the project that has a
    // thumbnail (the page may render thumbnails of the others meanwhile).
    const shown = await projectCardId(app);
    expect([seeded.tower.id, seeded.wall.id, seeded.gate.id]).toContain(shown);
    const represented = await app.invoke<{ thumbnail_path: string | null }>('get_model', { id: shown });
    expect(represented.thumbnail_path).toBeTruthy();
    const projectCard = await cardText(app, shown);
    expect(projectCard).toContain('Castle Set');
    expect(projectCard).toContain('3 files');

    await app.driver.findElement(By.xpath('//button[contains(., "Laser & Cut Models")]')).click();
    await waitCount(app, '1 project · 1 file');
    expect(await cardIds(app)).toEqual([seeded.sign.id]);

    await app.driver.findElement(By.xpath('//button[contains(., "3D Models")]')).click();
    await waitCount(app, '3 projects · 5 files');
  });

  it('narrows by the search text as typed and sends null once the field is cleared', async () => {
    await recordCalls(app);
    const field = await app.driver.findElement(By.css('[data-testid="library-search"]'));
    await field.sendKeys('gear');
    await waitCount(app, '1 project · 1 file');
    expect(await cardIds(app)).toEqual([seeded.gear.id]);
    await app.driver.findElement(By.css('button[aria-label="Clear search"]')).click();
    await waitCount(app, '3 projects · 5 files');
    expect(await field.getAttribute('value')).toBe('');
    const sent = await searchesSent(app);
    expect(sent.slice(0, 4)).toEqual(['g', 'ge', 'gea', 'gear']);
    expect(sent.at(-1)).toBeNull();
  });

  it('"Tools" lists the models of maker category replacement', async () => {
    await app.driver.findElement(By.xpath('//button[normalize-space()="Tools"]')).click();
    await waitCount(app, '1 project · 1 file');
    expect(await cardIds(app)).toEqual([seeded.bracket.id]);
    await app.driver.findElement(By.xpath('//button[normalize-space()="All"]')).click();
    await waitCount(app, '3 projects · 5 files');
  });

  it('a solo card toggles the selection and the detail panel', async () => {
    const panels = () => countOf(app, '[data-testid="model-detail-panel"]');
    // Read in one go: the grid lays its rows out anew (new elements) when the
    // panel narrows it to fewer columns.
    const selectedNow = () =>
      app.run<string | undefined>(
        `(id) => document.querySelector('[data-testid="model-card"][data-model-id="' + id + '"]')?.dataset.selected`,
        seeded.bracket.id,
      );
    await (await card(app, seeded.bracket.id)).click();
    // The panel arrives with its own script and narrows the grid; the second
    // click must wait for it, or it lands where the card stood before.
    await app.driver.wait(async () => (await selectedNow()) === 'true' && (await panels()) === 1, 15_000);
    await steady(app, seeded.bracket.id);
    await (await card(app, seeded.bracket.id)).click();
    await app.driver.wait(async () => (await selectedNow()) === 'false' && (await panels()) === 0, 15_000);
  });

  it('a project card opens its project page', async () => {
    // The grid goes back to more columns once the panel has closed.
    const id = await projectCardId(app);
    await steady(app, id);
    // The grid may lay its cards out once more as the panel's room comes back. A click that went
    // through may still answer that its card is gone (the project page replaced the grid): it is not
    // tried again then. The card is looked up by its project each time: a thumbnail stored meanwhile
    // by the page's queue can make another of the project's models the one its card stands for.
    const onProject = async () =>
      (await app.run<string>('() => location.pathname')) === `/projects/${seeded.project.id}`;
    await retryWhileReplaced(async () => {
      if (!(await onProject())) await (await card(app, await projectCardId(app))).click();
    });
    await app.driver.wait(onProject, 5_000);
    await openLibrary(app);
  });

  it('the dialog saves name, description, category and tags, and the card shows the new name', async () => {
    await cardMenu(app, seeded.gear.id, 'Edit');
    const dialog = await app.driver.wait(
      until.elementLocated(By.css('[role="dialog"][aria-label="Edit Model"]')),
      5_000,
    );
    const name = await dialog.findElement(By.xpath('.//label[normalize-space()="Name"]/following::input[1]'));
    expect(await name.getAttribute('value')).toBe('Gear Wheel');
    // WebDriver's clear sets the field's value from outside the page's typing; a render of the
    // dialog coming between it and the page taking it in (its tags arriving) puts the old name back,
    // and the keys are then added to it. The name is typed again until the field holds just it.
    await waitUntil(async () => {
      if ((await name.getAttribute('value')) !== 'Spur Gear') {
        await name.clear();
        await name.sendKeys('Spur Gear');
      }
      return (await name.getAttribute('value')) === 'Spur Gear';
    }, 10_000);
    await dialog.findElement(By.css('#edit-description')).sendKeys('Twenty teeth');
    await dialog.findElement(By.xpath('.//button[contains(., "Functional")]')).click();
    const tags = await dialog.findElement(By.css('#edit-tag-input'));
    await tags.sendKeys('  Big  Gear ', '\uE007');
    await tags.sendKeys('PLA,');
    await app.screenshot('library-edit-dialog');
    await dialog.findElement(By.xpath('.//button[normalize-space()="Save"]')).click();
    await waitForSelector(app, '[role="dialog"]', false);

    await app.driver.wait(async () => (await cardText(app, seeded.gear.id)).includes('Spur Gear'), 5_000);
    const stored = await app.invoke<{ name: string; description: string; maker_category: string }>('get_model', {
      id: seeded.gear.id,
    });
    expect([stored.name, stored.description, stored.maker_category]).toEqual([
      'Spur Gear',
      'Twenty teeth',
      'functional',
    ]);
    const storedTags = await app.invoke<{ name: string }[]>('get_model_tags', { modelId: seeded.gear.id });
    expect(storedTags.map((t) => t.name)).toEqual(['big-gear', 'pla']);
  });

  it('delete asks first; declining keeps the card, accepting removes it and closes its panel', async () => {
    const panels = () => countOf(app, '[data-testid="model-detail-panel"]');
    // The grid may still be showing the edit of the test before, replacing cards.
    await retryWhileReplaced(async () => (await card(app, seeded.bracket.id)).click());
    await app.driver.wait(async () => (await panels()) === 1, 5_000);
    // The panel narrows the grid to fewer columns, laid out anew.
    await steady(app, seeded.bracket.id);

    await cardMenu(app, seeded.bracket.id, 'Delete');
    let prompt = await app.driver.wait(until.alertIsPresent(), 5_000);
    expect(await prompt.getText()).toBe('Delete "Shelf Bracket"? This cannot be undone.');
    await prompt.dismiss();
    expect(await cardIds(app)).toContain(seeded.bracket.id);
    expect(await panels()).toBe(1);

    await cardMenu(app, seeded.bracket.id, 'Delete');
    prompt = await app.driver.wait(until.alertIsPresent(), 5_000);
    await prompt.accept();
    await app.driver.wait(async () => !(await cardIds(app)).includes(seeded.bracket.id), 5_000);
    expect(await panels()).toBe(0);
    const left = await allModels(app);
    expect(left.map((m) => m.id)).not.toContain(seeded.bracket.id);
  });

  it('screenshots of the grid and the list in both themes', async () => {
    for (const theme of ['light', 'dark']) {
      await app.run(`(theme) => localStorage.setItem('theme', theme)`, theme);
      await openLibrary(app);
      await app.screenshot(`library-grid-${theme}`);
      await app.driver.findElement(By.css('button[aria-label="List view"]')).click();
      await waitForSelector(app, '[data-testid="model-row"]', true);
      await app.screenshot(`library-list-${theme}`);
    }
    await app.run(`() => localStorage.setItem('theme', 'light')`);
  });
});
