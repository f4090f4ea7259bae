// End-to-end tests of the projects list and one project's page in the
// application window, against a vault seeded through the command driver
// with the same HOME: create (and a failing create), rename, filter, open,
// notes saved automatically and found after a reload, an upload through the
// import wizard, deleting a model and deleting the project with its folder.

import { copyFileSync, existsSync, mkdtempSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { By, until } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { countOf, invokeEach, startApp, testdataDir, type App, type SeedLine } from './harness';

interface Seeded {
  id: string;
  name: string;
  folder_path?: string | null;
  file_path?: string;
}

const stlSource = join(testdataDir, 'meshes', 'stl', 'trimesh', 'soup.stl');
const svgSource = join(testdataDir, 'drawings', 'svg', 'trimesh', 'polygon.svg');

// "Castle Set" with two models and notes, then the empty "Laser Signs"
// (newest, so listed first).
function seedVault(home: string, src: string) {
  const copy = (name: string, from: string) => {
    const path = join(src, name);
    copyFileSync(from, path);
    return path;
  };
  const [castle] = invokeEach<Seeded>(home, [{ cmd: 'create_project', args: { name: 'Castle Set' } }]);
  const inCastle = (name: string, path: string): SeedLine => ({
    cmd: 'import_file_to_project',
    args: { projectId: castle.id, filePath: path, name, description: null, makerCategory: null },
  });
  const [tower, sign] = invokeEach<Seeded>(home, [
    inCastle('Tower', copy('tower.stl', stlSource)),
    inCastle('Gate Sign', copy('gate-sign.svg', svgSource)),
  ]);
  invokeEach(home, [{ cmd: 'set_project_notes', args: { projectId: castle.id, notes: 'PLA, 0.2 mm layers' } }]);
  const [signs] = invokeEach<Seeded>(home, [{ cmd: 'create_project', args: { name: 'Laser Signs' } }]);
  return { castle, signs, tower, sign };
}

async function textOf(app: App, selector: string): Promise<string | null> {
  return app.run<string | null>(
    '(selector) => { const e = document.querySelector(selector); return e ? e.textContent : null; }',
    selector,
  );
}

async function waitText(app: App, selector: string, text: string | null, ms = 10_000): Promise<void> {
  await app.driver.wait(async () => (await textOf(app, selector)) === text, ms, `${selector} never read ${text}`);
}

async function path(app: App): Promise<string> {
  return app.run<string>('() => location.pathname');
}

async function waitPath(app: App, wanted: string): Promise<void> {
  await app.driver.wait(async () => (await path(app)) === wanted, 10_000, `never reached ${wanted}`);
}

// The project names in the list, in order.
async function projectNames(app: App): Promise<string[]> {
  return app.run<string[]>(
    `() => [...document.querySelectorAll('[data-testid="project-name"]')].map((e) => e.textContent)`,
  );
}

async function modelIds(app: App): Promise<string[]> {
  return app.run<string[]>(
    `() => [...document.querySelectorAll('[data-testid="model-card"]')].map((e) => e.dataset.modelId)`,
  );
}

async function openList(app: App): Promise<void> {
  await app.driver.get('kelvane://localhost/projects');
  await app.driver.wait(
    async () =>
      (await countOf(app, '[data-testid="projects-page"]')) === 1 &&
      (await countOf(app, '[data-testid="projects-loading"]')) === 0,
    20_000,
    'the projects list never loaded',
  );
}

async function openProject(app: App, id: string): Promise<void> {
  await app.driver.get(`kelvane://localhost/projects/${id}`);
  await app.driver.wait(
    async () => (await countOf(app, '[data-testid="project-page"]')) === 1,
    20_000,
    'the project page never loaded',
  );
}

// Chooses an entry of a card's menu; the menu button shows while hovered.
async function menu(app: App, cardCss: string, buttonCss: string, entry: string): Promise<void> {
  const tile = await app.driver.findElement(By.css(cardCss));
  await app.driver.actions().move({ origin: tile }).perform();
  await tile.findElement(By.css(buttonCss)).click();
  await tile.findElement(By.xpath(`.//button[@role="menuitem"][normalize-space()="${entry}"]`)).click();
}

async function projectMenu(app: App, name: string, entry: string): Promise<void> {
  const id = await app.run<string>(
    `(name) => [...document.querySelectorAll('[data-testid="project-card"]')]
       .find((c) => c.querySelector('[data-testid="project-name"]').textContent === name).dataset.projectId`,
    name,
  );
  await menu(
    app,
    `[data-testid="project-card"][data-project-id="${id}"]`,
    '[data-testid="project-menu-button"]',
    entry,
  );
}

// Waits until no animation runs (the pages fade in) and the blurred header
// has been painted, so that a screenshot shows the settled page.
async function settle(app: App): Promise<void> {
  await app.driver.wait(
    async () =>
      (await app.run<number>(`() => document.getAnimations().filter((a) => a.playState === 'running').length`)) === 0,
    5_000,
  );
  await app.driver.sleep(1_000);
}

async function button(app: App, label: string) {
  return app.driver.findElement(By.xpath(`//button[normalize-space()="${label}"]`));
}

describe('the projects pages', () => {
  let app: App;
  let src: string;
  let seeded: ReturnType<typeof seedVault>;

  beforeAll(async () => {
    app = await startApp();
    src = mkdtempSync(join(tmpdir(), 'kelvane-projects-src-'));
    seeded = seedVault(app.home, src);
    await openList(app);
  });

  afterAll(async () => {
    await app?.close();
    if (src) rmSync(src, { recursive: true, force: true });
  });

  it('lists the projects newest first with their counts; screenshot', async () => {
    expect(await projectNames(app)).toEqual(['Laser Signs', 'Castle Set']);
    expect(await textOf(app, '[data-testid="projects-count"]')).toBe('2 projects');
    const metas = await app.run<string[]>(
      `() => [...document.querySelectorAll('[data-testid="project-meta"]')].map((e) => e.textContent)`,
    );
    expect(metas.map((m) => m.split(' · ')[0])).toEqual(['0 models', '2 models']);
    await settle(app);
    await app.screenshot('projects-list');
  });

  it('filters by name without regard to case; the count keeps counting all', async () => {
    const field = await app.driver.findElement(By.css('[data-testid="projects-search"]'));
    await field.sendKeys('CASTLE');
    await app.driver.wait(async () => (await projectNames(app)).length === 1, 5_000);
    expect(await projectNames(app)).toEqual(['Castle Set']);
    expect(await textOf(app, '[data-testid="projects-count"]')).toBe('2 projects');
    await field.sendKeys('zzz');
    await app.driver.wait(async () => (await countOf(app, '[data-testid="project-card"]')) === 0, 5_000);
    expect(await app.run<string>('() => document.body.textContent')).toContain('No projects found');
    await app.run(
      `() => { const f = document.querySelector('[data-testid="projects-search"]');
               const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
               set.call(f, ''); f.dispatchEvent(new Event('input', { bubbles: true })); }`,
    );
    await app.driver.wait(async () => (await projectNames(app)).length === 2, 5_000);
  });

  it('creates a project from a trimmed name; a blank name is refused before anything is sent', async () => {
    await (await button(app, 'New Project')).click();
    const dialog = await app.driver.wait(
      until.elementLocated(By.css('[role="dialog"][aria-label="New Project"]')),
      5_000,
    );
    const field = await dialog.findElement(By.css('input'));
    await field.sendKeys('\uE007');
    await app.driver.wait(
      async () => (await app.run<string>('() => document.body.textContent')).includes('Project name is required'),
      5_000,
    );
    await field.sendKeys('  Hexagons  ', '\uE007');
    await app.driver.wait(async () => (await countOf(app, '[role="dialog"]')) === 0, 10_000);
    await app.driver.wait(async () => (await projectNames(app))[0] === 'Hexagons', 5_000);
    expect(await textOf(app, '[data-testid="projects-count"]')).toBe('3 projects');
    const stored = await app.invoke<Seeded[]>('get_projects');
    expect(stored.map((p) => p.name)).toContain('Hexagons');
  });

  it('a failing create shows the command text unchanged and keeps the dialog open', async () => {
    // With a plain file in place of the vault's projects folder, no project
    // folder can be made.
    const projects = join(app.vault, 'projects');
    renameSync(projects, `${projects}.kept`);
    writeFileSync(projects, '');
    try {
      const expected = await app.call('create_project', { name: 'Probe' });
      expect(typeof expected.err).toBe('string');
      await (await button(app, 'New Project')).click();
      const dialog = await app.driver.wait(
        until.elementLocated(By.css('[role="dialog"][aria-label="New Project"]')),
        5_000,
      );
      const field = await dialog.findElement(By.css('input'));
      await field.sendKeys('Doomed');
      await (await dialog.findElement(By.xpath('.//button[normalize-space()="Create"]'))).click();
      await app.driver.wait(
        async () =>
          (await app.run<string>('() => document.querySelector(\'[role="dialog"]\').textContent')).includes(
            String(expected.err),
          ),
        10_000,
      );
      expect(await field.getAttribute('value')).toBe('Doomed');
      await settle(app);
      await app.screenshot('projects-create-error');
      await (await dialog.findElement(By.xpath('.//button[normalize-space()="Cancel"]'))).click();
      await app.driver.wait(async () => (await countOf(app, '[role="dialog"]')) === 0, 5_000);
    } finally {
      rmSync(projects, { force: true });
      renameSync(`${projects}.kept`, projects);
    }
    expect(await projectNames(app)).not.toContain('Doomed');
  });

  it('renames a project in place', async () => {
    await projectMenu(app, 'Castle Set', 'Rename');
    const dialog = await app.driver.wait(
      until.elementLocated(By.css('[role="dialog"][aria-label="Rename Project"]')),
      5_000,
    );
    const field = await dialog.findElement(By.css('input'));
    expect(await field.getAttribute('value')).toBe('Castle Set');
    await field.clear();
    await field.sendKeys('Castle Keep', '\uE007');
    await app.driver.wait(async () => (await countOf(app, '[role="dialog"]')) === 0, 10_000);
    expect(await projectNames(app)).toEqual(['Hexagons', 'Laser Signs', 'Castle Keep']);
    const stored = await app.invoke<Seeded>('get_project', { id: seeded.castle.id });
    expect(stored.name).toBe('Castle Keep');
  });

  it('opens a project from its card: name, file count, notes unfolded and saved', async () => {
    await (
      await app.driver.findElement(By.xpath('//p[@data-testid="project-name"][normalize-space()="Castle Keep"]'))
    ).click();
    await waitPath(app, `/projects/${seeded.castle.id}`);
    await app.driver.wait(async () => (await countOf(app, '[data-testid="project-page"]')) === 1, 10_000);
    expect(await textOf(app, '[data-testid="project-title"]')).toBe('Castle Keep');
    expect(await textOf(app, '[data-testid="project-file-count"]')).toBe('2 files');
    expect(await textOf(app, '[data-testid="notes-status"]')).toBe('Saved');
    expect(await app.run<string>(`() => document.querySelector('[data-testid="notes-text"]').value`)).toBe(
      'PLA, 0.2 mm layers',
    );
    expect(await modelIds(app)).toEqual([seeded.sign.id, seeded.tower.id]);
    expect(
      await app.run<boolean>(
        `() => [...document.querySelectorAll('button')].some((b) => b.textContent.trim() === 'Open Folder')`,
      ),
    ).toBe(true);
    await settle(app);
    await app.screenshot('project-page');
  });

  it('saves typed notes one second after the last key and finds them after a reload', async () => {
    await openProject(app, seeded.signs.id);
    expect(await textOf(app, '[data-testid="notes-status"]')).toBeNull();
    expect(await countOf(app, '[data-testid="notes-text"]')).toBe(0);
    await (await app.driver.findElement(By.css('[data-testid="notes-toggle"]'))).click();
    const area = await app.driver.wait(until.elementLocated(By.css('[data-testid="notes-text"]')), 5_000);
    await area.sendKeys('Birch 3 mm, 40 % power');
    await waitText(app, '[data-testid="notes-status"]', 'Saved', 10_000);
    expect(await app.invoke<string>('get_project_notes', { projectId: seeded.signs.id })).toBe(
      'Birch 3 mm, 40 % power',
    );
    await app.driver.navigate().refresh();
    await app.driver.wait(async () => (await countOf(app, '[data-testid="notes-text"]')) === 1, 20_000);
    expect(await app.run<string>(`() => document.querySelector('[data-testid="notes-text"]').value`)).toBe(
      'Birch 3 mm, 40 % power',
    );
    expect(await textOf(app, '[data-testid="notes-status"]')).toBe('Saved');
  });

  it('uploads a file into the project through the wizard; it stands first', async () => {
    await openProject(app, seeded.castle.id);
    const upload = join(src, 'drawbridge.stl');
    copyFileSync(stlSource, upload);
    await (await app.driver.findElement(By.xpath('//button[normalize-space()="Upload Files"]'))).click();
    await app.driver.wait(until.elementLocated(By.css('[data-testid="import-wizard"]')), 5_000);
    // The wizard subscribes to file drops once it is open.
    await app.driver.wait(async () => {
      await app.call('test|drop', { paths: [upload] });
      return (await countOf(app, '[data-testid="wizard-file-row"]')) > 0;
    }, 10_000);
    await (await app.driver.findElement(By.xpath('//button[contains(normalize-space(), "Next Step")]'))).click();
    await (await app.driver.findElement(By.xpath('//button[normalize-space()="Publish"]'))).click();
    await app.driver.wait(async () => (await countOf(app, '[data-testid="import-wizard"]')) === 0, 20_000);
    await waitText(app, '[data-testid="project-file-count"]', '3 files');
    const stored = await app.invoke<Seeded[]>('get_project_models', { projectId: seeded.castle.id });
    expect(stored).toHaveLength(3);
    const added = stored.find((m) => m.id !== seeded.sign.id && m.id !== seeded.tower.id);
    expect(added).toBeDefined();
    expect((await modelIds(app))[0]).toBe(added?.id);
    // No second project was made by the upload.
    expect((await app.invoke<Seeded[]>('get_projects')).length).toBe(3);
  });

  it('deletes a model after asking; its stored file is gone', async () => {
    const cardCss = `[data-testid="model-card"][data-model-id="${seeded.tower.id}"]`;
    await menu(app, cardCss, '[data-testid="model-card-menu"]', 'Delete');
    let prompt = await app.driver.wait(until.alertIsPresent(), 5_000);
    expect(await prompt.getText()).toBe('Delete "Tower" permanently?');
    await prompt.dismiss();
    expect(await modelIds(app)).toContain(seeded.tower.id);
    await menu(app, cardCss, '[data-testid="model-card-menu"]', 'Delete');
    prompt = await app.driver.wait(until.alertIsPresent(), 5_000);
    await prompt.accept();
    await app.driver.wait(async () => !(await modelIds(app)).includes(seeded.tower.id), 10_000);
    expect(await textOf(app, '[data-testid="project-file-count"]')).toBe('2 files');
    expect(existsSync(seeded.tower.file_path ?? '')).toBe(false);
  });

  it('an id that matches no project leads to the list', async () => {
    await app.driver.get('kelvane://localhost/projects/00000000-0000-4000-8000-000000000000');
    await waitPath(app, '/projects');
  });

  it('deletes a project after the prompt naming its models; its folder is gone', async () => {
    await openList(app);
    const folder = seeded.castle.folder_path ?? '';
    expect(existsSync(folder)).toBe(true);
    await projectMenu(app, 'Castle Keep', 'Delete');
    let prompt = await app.driver.wait(until.alertIsPresent(), 5_000);
    expect(await prompt.getText()).toBe(
      'Delete project "Castle Keep"? Its models and their files will be deleted too.',
    );
    await prompt.dismiss();
    expect(await projectNames(app)).toContain('Castle Keep');
    await projectMenu(app, 'Castle Keep', 'Delete');
    prompt = await app.driver.wait(until.alertIsPresent(), 5_000);
    await prompt.accept();
    await app.driver.wait(async () => !(await projectNames(app)).includes('Castle Keep'), 10_000);
    expect(await textOf(app, '[data-testid="projects-count"]')).toBe('2 projects');
    expect(existsSync(folder)).toBe(false);
    expect(existsSync(seeded.sign.file_path ?? '')).toBe(false);
  });
});
