// End-to-end tests of the import wizard in the application window: files
// added through the GTK open panel (paths typed into it with xdotool, as a
// person would) and through a drop on the window (the automation build's
// "test|drop" request, handled like a real drop's data), a publish of an STL,
// a PNG and a ZIP archive into a new project, and a failing import.

import { spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { By, until } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startApp, testdataDir, waitForValue, type App } from './harness';

interface StoredModel {
  id: string;
  name: string;
  extension: string;
  category: string;
  maker_category: string;
  file_path: string;
  thumbnail_path: string | null;
}

function xdotool(...args: string[]): string {
  const out = spawnSync('xdotool', args, { encoding: 'utf8', timeout: 30_000 });
  if (out.status !== 0) throw new Error(`xdotool ${args.join(' ')} failed: ${out.stderr}`);
  return out.stdout.trim();
}

// Types `path` into the open panel that the page has just asked for and
// confirms it with Enter, or with a mouse click on "Open": Ctrl+L opens the
// panel's location field.
function choosePathInPanel(path: string, confirm: 'key' | 'click' = 'key'): void {
  const ids = xdotool('search', '--sync', '--onlyvisible', '--name', '^Open File$').split('\n');
  const panel = ids[ids.length - 1]!;
  xdotool('windowfocus', '--sync', panel);
  xdotool('key', '--clearmodifiers', 'ctrl+l');
  xdotool('sleep', '0.3');
  xdotool('type', '--delay', '20', path);
  xdotool('sleep', '0.3');
  if (confirm === 'key') {
    xdotool('key', 'Return');
    return;
  }
  // "Open" stands in the panel's bottom right corner.
  const geometry = xdotool('getwindowgeometry', '--shell', panel);
  const width = Number(/WIDTH=(\d+)/.exec(geometry)![1]);
  const height = Number(/HEIGHT=(\d+)/.exec(geometry)![1]);
  xdotool('mousemove', '--window', panel, String(width - 40), String(height - 25));
  xdotool('sleep', '0.2');
  xdotool('click', '1');
}

async function waitPanelGone(): Promise<void> {
  for (let i = 0; i < 100; i++) {
    const out = spawnSync('xdotool', ['search', '--onlyvisible', '--name', '^Open File$'], { encoding: 'utf8' });
    if (out.stdout.trim() === '') return;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error('the open panel stayed open');
}

async function drop(app: App, paths: string[]): Promise<void> {
  await app.invoke('test|drop', { paths });
}

async function button(app: App, text: string) {
  return app.driver.wait(
    until.elementLocated(By.xpath(`//button[normalize-space()="${text}"]`)),
    20_000,
    `button "${text}"`,
  );
}

async function displayNames(app: App): Promise<string[]> {
  return app.run<string[]>(
    `() => [...document.querySelectorAll('[data-testid="wizard-display-name"]')].map((e) => e.value + e.parentElement.querySelector('[data-testid="wizard-file-ext"]').textContent)`,
  );
}

async function openWizard(app: App): Promise<void> {
  await (await button(app, 'Upload')).click();
  await app.driver.wait(until.elementLocated(By.css('[data-testid="import-wizard"]')), 20_000);
}

describe('the import wizard', () => {
  let app: App;
  let src: string;
  const file = (name: string) => join(src, name);

  beforeAll(async () => {
    src = mkdtempSync(join(tmpdir(), 'kelvane-wizard-src-'));
    copyFileSync(join(testdataDir, 'meshes', 'stl', 'trimesh', '20mm-xyz-cube.stl'), file('Cube Part.STL'));
    copyFileSync(join(testdataDir, 'images', 'png', 'pillow', 'hopper.png'), file('engrave.png'));
    copyFileSync(join(testdataDir, 'images', 'png', 'pillow', 'hopper.png'), file('cover.png'));
    writeFileSync(file('readme.txt'), 'notes\n');
    writeFileSync(file('bracket.obj'), 'v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n');
    const zipped = spawnSync('zip', ['-q', '-j', file('kit.zip'), file('bracket.obj'), file('readme.txt')]);
    if (zipped.status !== 0) throw new Error('zip failed');
    app = await startApp();
    await app.driver.wait(until.elementLocated(By.css('[data-testid="library-content"]')), 20_000);
  });

  afterAll(async () => {
    await app?.close();
    if (src) rmSync(src, { recursive: true, force: true });
  });

  it('adds files through the open panel and a drop, then publishes them into a new project', async () => {
    await openWizard(app);

    // Three passes through the open panel, one path typed into each; the
    // panel makes no extension check, so the text file joins the list.
    for (const name of ['Cube Part.STL', 'engrave.png', 'readme.txt']) {
      await (await button(app, 'Browse')).click();
      choosePathInPanel(file(name));
      await waitPanelGone();
    }
    await waitForValue(
      app,
      'rows from the panel',
      () => displayNames(app),
      (n) => n.length === 3,
    );

    // A drop of mixed kinds: the text file and the folder are skipped.
    await drop(app, [file('kit.zip'), file('readme.txt'), src]);
    const names = await waitForValue(
      app,
      'rows after the drop',
      () => displayNames(app),
      (n) => n.length === 4,
    );
    expect(names).toEqual(['Cube Part.stl', 'engrave.png', 'readme.txt', 'kit.zip']);
    await app.screenshot('wizard-step1');

    await (await button(app, 'Next Step')).click();
    const nameField = await app.driver.findElement(By.css('#wizard-model-name'));
    await nameField.sendKeys('Wizard Set');
    await (await button(app, 'Mechanical')).click();
    const tagField = await app.driver.findElement(By.css('#tag-input-wizard'));
    await tagField.sendKeys('  My  Tag ', '\uE007');
    await app.driver.wait(
      until.elementLocated(By.xpath('//*[@data-testid="wizard-tag-chip"][normalize-space()="my-tag"]')),
      20_000,
    );

    await (await app.driver.findElement(By.css('[data-testid="wizard-cover"]'))).click();
    choosePathInPanel(file('cover.png'), 'click');
    await waitPanelGone();
    await app.driver.wait(until.elementLocated(By.css('[data-testid="wizard-cover"] img')), 20_000);
    await app.screenshot('wizard-step2');

    await (await button(app, 'Publish')).click();
    await app.driver.wait(
      async () => (await app.driver.findElements(By.css('[data-testid="import-wizard"]'))).length === 0,
      60_000,
      'the wizard closes after publishing',
    );

    // The library lists the new project's 3D models on one card.
    const card = await waitForValue(
      app,
      'the project card',
      () =>
        app.run<string>(
          `() => [...document.querySelectorAll('[data-testid="model-card"]')].find((e) => e.textContent.includes('Wizard Set'))?.textContent ?? ''`,
        ),
      (t) => t !== '',
    );
    expect(card).toContain('2 files');

    // The vault holds the project with every file, in list order.
    const projects = await app.invoke<{ id: string; name: string }[]>('get_projects');
    const project = projects.find((p) => p.name === 'Wizard Set');
    expect(project).toBeDefined();
    const models = await app.invoke<StoredModel[]>('get_project_models', { projectId: project!.id });
    const byExt = Object.fromEntries(models.map((m) => [m.extension, m]));
    expect(models).toHaveLength(4);
    expect(Object.keys(byExt).sort()).toEqual(['obj', 'png', 'stl', 'txt']);
    expect(byExt.txt!.category).toBe('OTHER');
    // Archive contents keep their own names and the default maker category.
    expect(byExt.obj!.name).toBe('bracket');
    expect(byExt.obj!.maker_category).toBe('other');
    expect(byExt.stl!.name).toBe('Cube Part');
    expect(byExt.stl!.maker_category).toBe('mechanical');
    expect(byExt.png!.category).toBe('LASER_RASTER');
    for (const m of models) expect(existsSync(m.file_path)).toBe(true);
    // The cover went to the first file of the list.
    expect(byExt.stl!.thumbnail_path).toMatch(/_cover\.png$/);
    expect(existsSync(byExt.stl!.thumbnail_path!)).toBe(true);
    // Every model carries the tag.
    for (const m of models) {
      const tags = await app.invoke<{ name: string }[]>('get_model_tags', { modelId: m.id });
      expect(tags.map((t) => t.name)).toEqual(['my-tag']);
    }
  }, 240_000);

  it('shows the failing import text unchanged and keeps the wizard on step 2', async () => {
    const gone = file('gone.stl');
    writeFileSync(gone, 'solid x\nendsolid x\n');
    await openWizard(app);
    await drop(app, [gone]);
    await waitForValue(
      app,
      'the dropped row',
      () => displayNames(app),
      (n) => n.length === 1,
    );
    rmSync(gone);
    await (await button(app, 'Next Step')).click();
    await (await app.driver.findElement(By.css('#wizard-model-name'))).sendKeys('Broken');
    await (await button(app, 'Publish')).click();
    const error = await app.driver.wait(until.elementLocated(By.css('[data-testid="wizard-error"]')), 30_000);
    expect(await error.getText()).toBe(`File not found: ${gone}`);
    // The notice names the file, and stands inside the window and the dialog
    // without any scrolling, in either theme readable (dark red on pale red,
    // pale red on dark red).
    expect(await (await app.driver.findElement(By.css('[data-testid="wizard-error-subject"]'))).getText()).toBe(
      'Couldn\'t import "gone.stl"',
    );
    const placement = await app.run<{ inWindow: boolean; inDialog: boolean; scrolled: number }>(`() => {
      const box = document.querySelector('[data-testid="wizard-failure"]').getBoundingClientRect();
      const dialog = document.querySelector('[data-testid="import-wizard"]').getBoundingClientRect();
      const body = document.querySelector('[data-testid="import-wizard"] .overflow-y-auto');
      return {
        inWindow: box.top >= 0 && box.bottom <= window.innerHeight,
        inDialog: box.top >= dialog.top && box.bottom <= dialog.bottom,
        scrolled: body ? body.scrollTop : 0,
      };
    }`);
    expect(placement).toEqual({ inWindow: true, inDialog: true, scrolled: 0 });
    const wasDark = await app.run<boolean>(`() => document.documentElement.classList.contains('dark')`);
    for (const theme of ['light', 'dark']) {
      const contrast = await app.run<number>(
        `(theme) => {
        document.documentElement.classList.toggle('dark', theme === 'dark');
        const style = getComputedStyle(document.querySelector('[data-testid="wizard-failure"]'));
        const rgb = (c) => c.match(/\\d+(\\.\\d+)?/g).slice(0, 3).map(Number);
        const lum = (c) => {
          const [r, g, b] = rgb(c).map((v) => { v /= 255; return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; });
          return 0.2126 * r + 0.7152 * g + 0.0722 * b;
        };
        const [hi, lo] = [lum(style.color), lum(style.backgroundColor)].sort((a, b) => b - a);
        return (hi + 0.05) / (lo + 0.05);
      }`,
        theme,
      );
      expect(contrast, `contrast in the ${theme} theme`).toBeGreaterThan(4.5);
    }
    await app.run(`(dark) => document.documentElement.classList.toggle('dark', dark)`, wasDark);
    expect(await (await app.driver.findElement(By.css('#wizard-model-name'))).getAttribute('value')).toBe('Broken');
    expect(await (await button(app, 'Publish')).isEnabled()).toBe(true);
    await app.screenshot('wizard-error');

    // Publishing again runs everything from the start: a second project.
    await (await button(app, 'Publish')).click();
    await app.driver.wait(
      async () =>
        (await app.invoke<{ name: string }[]>('get_projects')).filter((p) => p.name === 'Broken').length === 2,
      30_000,
      'a second project',
    );
    await app.driver.wait(async () => (await button(app, 'Publish')).isEnabled(), 20_000);
    expect(await (await app.driver.findElement(By.css('[data-testid="wizard-error"]'))).getText()).toBe(
      `File not found: ${gone}`,
    );

    // Cancel resets and closes; the project made before the failure stays.
    await (await button(app, 'Cancel')).click();
    await app.driver.wait(
      async () => (await app.driver.findElements(By.css('[data-testid="import-wizard"]'))).length === 0,
      20_000,
    );
    const projects = await app.invoke<{ name: string }[]>('get_projects');
    expect(projects.filter((p) => p.name === 'Broken')).toHaveLength(2);
  });

  it("leaves the shell's standard error clean through the open panel, the drop and the publishes", () => {
    expect(app.stderr()).toBe('');
  });
});
