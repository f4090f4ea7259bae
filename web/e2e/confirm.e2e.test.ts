// The page's confirmation prompts in the real window are the shell's own GTK
// dialogs: titled "Kelvane", modal to the window, "Cancel" and "OK" with
// "Cancel" the default. Answered with real keys (xdotool); what the dialog
// showed is read back from its widgets through the automation build's
// "test|script_dialog" request. WebDriver's alert commands only see WebKit's
// own dialogs, so the other tests run without "--native-dialogs".
import { spawnSync } from 'node:child_process';
import { By } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { allModels, startApp, testdataDir, type App } from './harness';
import { join } from 'node:path';

function xdotool(...args: string[]): string {
  const out = spawnSync('xdotool', args, { encoding: 'utf8', timeout: 30_000 });
  return out.status === 0 ? out.stdout.trim() : '';
}

// The application's visible windows titled "Kelvane".
const windows = (app: App) =>
  xdotool('search', '--all', '--onlyvisible', '--pid', String(app.appPid), '--name', '^Kelvane$')
    .split('\n')
    .filter(Boolean);

interface ShownDialog {
  title: string;
  text: string;
  buttons: string[];
  cancelIsDefault: boolean;
  cancelHasFocus: boolean;
  modal: boolean;
  transientForMain: boolean;
  answer: string | null;
}

describe('confirmation prompts', () => {
  let app: App;
  let main: string;
  let modelId: string;

  beforeAll(async () => {
    const stl = join(testdataDir, 'meshes', 'stl', 'trimesh', 'soup.stl');
    app = await startApp({
      args: ['--native-dialogs'],
      seed: [
        { cmd: 'import_model', args: { filePath: stl, name: 'Soup Bowl', description: null, makerCategory: null } },
      ],
    });
    main = windows(app)[0]!;
    const models = await allModels(app);
    modelId = models[0]!.id;
  });

  afterAll(async () => {
    await app?.close();
  });

  // Waits for the dialog window (the one besides "main"), checks how the
  // window system sees it, focuses it and presses `keys`.
  async function answer(...keys: string[]): Promise<void> {
    let dialog = '';
    for (let i = 0; i < 200 && !dialog; i++) {
      dialog = windows(app).find((w) => w !== main) ?? '';
      if (!dialog) await new Promise((r) => setTimeout(r, 100));
    }
    expect(dialog, 'the dialog appears').not.toBe('');
    expect(xdotool('getwindowname', dialog)).toBe('Kelvane');
    // Transient for the main window and marked modal for the window manager.
    const props = spawnSync('xprop', ['-id', dialog, 'WM_TRANSIENT_FOR', '_NET_WM_STATE'], { encoding: 'utf8' }).stdout;
    expect(props).toContain(`window id # 0x${Number(main).toString(16)}`);
    expect(props).toContain('_NET_WM_STATE_MODAL');
    xdotool('windowfocus', '--sync', dialog);
    xdotool('sleep', '0.3');
    for (const key of keys) xdotool('key', '--clearmodifiers', key);
  }

  const shown = () => app.invoke<ShownDialog>('test|script_dialog');

  it('window.confirm shows the application dialog; Enter takes the default, Cancel', async () => {
    await app.run(
      `() => { window.__answer = 'none'; setTimeout(() => { window.__answer = window.confirm('Delete "Soup Bowl"? This cannot be undone.'); }); }`,
    );
    await answer('Return');
    await app.driver.wait(
      async () => (await app.run(`() => window.__answer`)) === false,
      10_000,
      'confirm answers false',
    );
    expect(await shown()).toEqual({
      title: 'Kelvane',
      text: 'Delete "Soup Bowl"? This cannot be undone.',
      buttons: ['Cancel', 'OK'],
      cancelIsDefault: true,
      cancelHasFocus: true,
      modal: true,
      transientForMain: true,
      answer: 'Cancel',
    });
    expect(windows(app)).toEqual([main]);
  });

  it("a card's Delete asks through it: Escape keeps the model, OK deletes it", async () => {
    const card = () => app.driver.findElements(By.css(`[data-testid="model-card"][data-model-id="${modelId}"]`));
    await app.driver.wait(async () => (await card()).length === 1, 20_000, 'the card');
    const pick = async () => {
      const [tile] = await card();
      await app.driver.actions().move({ origin: tile! }).perform();
      await tile!.findElement(By.css('[data-testid="model-card-menu"]')).click();
      // The click returns once the page's handler does, which waits for the
      // dialog: answer it before awaiting the click.
      return tile!.findElement(By.xpath('.//button[@role="menuitem"][normalize-space()="Delete"]')).click();
    };

    let click = pick();
    await answer('Escape');
    await click;
    expect((await shown()).answer).toBe('Cancel');
    expect(await card()).toHaveLength(1);

    click = pick();
    await answer('Tab', 'Return'); // from "Cancel" to "OK"
    await click;
    expect((await shown()).answer).toBe('OK');
    await app.driver.wait(async () => (await card()).length === 0, 10_000, 'the card goes');
    const left = await allModels(app);
    expect(left.map((m) => m.id)).not.toContain(modelId);
    expect(app.stderr()).toBe('');
  });
});
