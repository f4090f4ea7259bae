// The open panel (plugin:dialog|open) in the real window: null when cancelled,
// the picked paths as a list for a multiple selection. The panel is a GTK
// window, so it is driven with xdotool rather than WebDriver.
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startApp, type App } from './harness';

function xdo(...args: string[]): string {
  return execFileSync('xdotool', args, { encoding: 'utf8' }).trim();
}

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

// Waits for the panel titled `title`, focuses it and gives it time to settle.
async function focusPanel(title: string): Promise<void> {
  for (let i = 0; i < 150; i++) {
    let id = '';
    try {
      id = xdo('search', '--onlyvisible', '--name', `^${title}$`).split('\n')[0];
    } catch {
      /* not shown yet */
    }
    if (id) {
      await sleep(500);
      xdo('windowfocus', '--sync', id);
      return;
    }
    await sleep(100);
  }
  throw new Error(`the panel "${title}" did not appear`);
}

// Starts the operation in the page without waiting; `answer` collects it.
const openPanel = (app: App, options: object) =>
  app.run(`(options) => { window.__panel = window.__KELVANE__.invoke('plugin:dialog|open', { options }); }`, options);
const answer = (app: App) =>
  app.run(`() => Promise.race([window.__panel, new Promise((r) => setTimeout(() => r('no answer'), 15000))])`);

describe('the open panel', () => {
  let app: App;
  beforeAll(async () => {
    app = await startApp();
  });
  afterAll(async () => {
    await app?.close();
  });

  it('answers null when cancelled', async () => {
    await openPanel(app, { multiple: false, title: 'Pick a model', filters: [{ name: '3D', extensions: ['stl'] }] });
    await focusPanel('Pick a model');
    xdo('key', '--clearmodifiers', 'Escape');
    expect(await answer(app)).toBeNull();
  });

  it('answers a list of absolute paths for a multiple selection', async () => {
    const file = join(app.home, 'part.stl');
    writeFileSync(file, 'solid x\nendsolid x\n');
    await openPanel(app, { multiple: true, title: 'Pick models' });
    await focusPanel('Pick models');
    xdo('key', '--clearmodifiers', 'ctrl+l');
    xdo('type', '--delay', '5', file);
    await sleep(300);
    xdo('key', '--clearmodifiers', 'Return');
    expect(await answer(app)).toEqual([file]);
  });
});
