// End-to-end tests of a project's notes that must never be lost, in the
// application window, with the database checked through the command driver:
// leaving the page and coming back before the save's second is up, closing
// the window (WebDriver's close-window, the window manager's close message,
// the quit signal) within a second of typing, a reload right after typing,
// and the failure shown when the database refuses writes.

import { execFileSync, spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { By, until } from 'selenium-webdriver';
import { afterEach, describe, expect, it } from 'vitest';
import { invokeEach, runDriver, startApp, waitForValue, waitUntil, type App } from './harness';

const here = dirname(fileURLToPath(import.meta.url));

interface Seeded {
  id: string;
}

let app: App | null = null;
let cleanups: (() => void)[] = [];

afterEach(async () => {
  for (const clean of cleanups.splice(0).reverse()) clean();
  await app?.close();
  app = null;
});

// A running window on a vault with one project whose notes are `notes`.
async function startWithProject(notes: string): Promise<{ app: App; id: string }> {
  app = await startApp();
  const [project] = invokeEach<Seeded>(app.home, [{ cmd: 'create_project', args: { name: 'Alpha' } }]);
  invokeEach(app.home, [{ cmd: 'set_project_notes', args: { projectId: project.id, notes } }]);
  return { app, id: project.id };
}

// The notes as the database holds them, read by the command driver.
function storedNotes(a: App, id: string): string {
  const [answer] = runDriver(a.home, [{ cmd: 'get_project_notes', args: { projectId: id } }]);
  if (!('ok' in answer)) throw new Error(`get_project_notes failed: ${JSON.stringify(answer.err)}`);
  return answer.ok as string;
}

async function openProject(a: App, id: string): Promise<void> {
  await a.driver.get(`kelvane://localhost/projects/${id}`);
  await a.driver.wait(until.elementLocated(By.css('[data-testid="notes-text"]')), 20_000, 'the notes never showed');
}

async function status(a: App): Promise<string | null> {
  return a.run<string | null>(`() => document.querySelector('[data-testid="notes-status"]')?.textContent ?? null`);
}

// The page's journal of notes not stored yet, as local storage holds it.
const journal = (a: App) => a.run<string | null>(`() => localStorage.getItem('unsavedProjectNotes')`);

// Waits until the database holds `text` as the notes of `id` and the page has taken them out of its
// journal: the page has seen its save succeed, and nothing of it is still to come that could
// write the journal again.
async function savedByPage(a: App, id: string, text: string, what: string): Promise<void> {
  await waitUntil(async () => storedNotes(a, id) === text && (await journal(a)) === null, 20_000).catch(
    (error: unknown) => {
      throw new Error(`${what} (${String(error)})`);
    },
  );
}

async function typeNotes(a: App, keys: string): Promise<void> {
  await (await a.driver.findElement(By.css('[data-testid="notes-text"]'))).sendKeys(keys);
}

// True while `pid` runs (a zombie counts as gone).
function running(pid: number): boolean {
  try {
    return !/^\S+ \(.*\) Z/.test(readFileSync(`/proc/${pid}/stat`, 'utf8'));
  } catch {
    return false;
  }
}

async function waitGone(pid: number, what: string): Promise<void> {
  const deadline = Date.now() + 20_000;
  while (running(pid)) {
    if (Date.now() > deadline) throw new Error(`the application did not end after ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

// The window "main" of the running application (the test display has no
// window manager, so the window is found by its process and title).
function windowOf(pid: number): string {
  const found = spawnSync('xdotool', ['search', '--onlyvisible', '--pid', String(pid), '--name', '^Kelvane$'], {
    encoding: 'utf8',
  });
  const ids = found.stdout.split('\n').filter(Boolean);
  if (ids.length === 0) throw new Error(`no window of process ${pid}: ${found.stderr}`);
  return ids[0];
}

describe('project notes', () => {
  it('typing, leaving for the projects list and coming back at once, then typing again stores both parts', async () => {
    const { app: a, id } = await startWithProject('Alpha notes one');
    await openProject(a, id);
    await typeNotes(a, ' two');
    // Leave through the sidebar and come back through the project's card, as
    // quickly as the page allows, well inside the save's second.
    const back = await a.run<{ ms: number; text: string; status: string | null }>(
      `async (id) => {
        const start = performance.now();
        const until = async (find) => {
          for (;;) {
            const found = find();
            if (found) return found;
            await new Promise((r) => requestAnimationFrame(r));
          }
        };
        document.querySelector('a[href="/projects"]').click();
        (await until(() => document.querySelector('[data-testid="project-card"][data-project-id="' + id + '"]'))).click();
        const area = await until(() => document.querySelector('[data-testid="notes-text"]'));
        return {
          ms: performance.now() - start,
          text: area.value,
          status: document.querySelector('[data-testid="notes-status"]')?.textContent ?? null,
        };
      }`,
      id,
    );
    expect(back.text).toBe('Alpha notes one two');
    expect(['Saving…', 'Saved']).toContain(back.status);
    if (back.ms > 1000) console.warn(`leaving and coming back took ${Math.round(back.ms)} ms`);
    await typeNotes(a, ' three');
    expect(await status(a)).toBe('Saving…');
    await a.driver.wait(async () => (await status(a)) === 'Saved', 10_000, 'the notes never read "Saved"');
    expect(storedNotes(a, id)).toBe('Alpha notes one two three');
  });

  it('text typed just before the page is reloaded is kept outside the page and saved by the next one', async () => {
    const { app: a, id } = await startWithProject('Reloaded');
    await openProject(a, id);
    await typeNotes(a, ' after all');
    // The keystrokes have reached the page once the text area shows them. From then on the text is
    // in the journal until it is stored: a save that succeeded takes it out of the journal only then.
    const typed = await waitForValue(
      a,
      'the typed text in the text area',
      () =>
        a.run<{ text: string; journal: string | null }>(
          `() => ({ text: document.querySelector('[data-testid="notes-text"]').value, journal: localStorage.getItem('unsavedProjectNotes') })`,
        ),
      (seen) => seen.text === 'Reloaded after all',
    );
    if (typed.journal === null) expect(storedNotes(a, id)).toBe('Reloaded after all');
    else expect(JSON.parse(typed.journal)).toEqual({ [id]: 'Reloaded after all' });
    // The old document goes with its scheduled save; what it journalled stays.
    await a.driver.navigate().refresh();
    await savedByPage(a, id, 'Reloaded after all', 'the reloaded page never saved the journalled text');
    // What a page that died left in the journal is saved by the next page.
    await a.run(
      `(id) => localStorage.setItem('unsavedProjectNotes', JSON.stringify({ [id]: 'left by a page that died' }))`,
      id,
    );
    await a.driver.navigate().refresh();
    await savedByPage(a, id, 'left by a page that died', 'the journalled text was never saved');
    await openProject(a, id);
    expect(await a.run<string>(`() => document.querySelector('[data-testid="notes-text"]').value`)).toBe(
      'left by a page that died',
    );
    expect(await journal(a)).toBeNull();
  });

  const closings: [string, (a: App) => Promise<void>][] = [
    ['WebDriver closes the window', (a) => a.driver.close()],
    [
      'the window manager asks the window to close',
      async (a) => {
        execFileSync('/usr/bin/python3', [join(here, 'wm_close.py'), windowOf(a.appPid)]);
      },
    ],
    [
      'the application is told to quit',
      async (a) => {
        process.kill(a.appPid, 'SIGTERM');
      },
    ],
  ];

  it.each(closings)('typing and closing within a second stores the text when %s', async (what, close) => {
    const { app: a, id } = await startWithProject('Before close');
    expect(a.appPid).toBeGreaterThan(0);
    await openProject(a, id);
    await typeNotes(a, ', typed last');
    expect(await status(a)).toBe('Saving…');
    await close(a);
    await waitGone(a.appPid, what);
    expect(storedNotes(a, id)).toBe('Before close, typed last');
    expect(a.stderr()).not.toContain('Kelvane: closed');
  });

  it('a page that never finishes does not hold the close: the window goes after the bound and says so', async () => {
    const { app: a, id } = await startWithProject('Hung');
    await openProject(a, id);
    // The page keeps the promise that never settles, as a page waiting on real work would: one that
    // nothing holds may be collected, and the engine then answers the shell's question at once.
    await a.run(
      `() => { window.__hungClose = new Promise(() => {}); window.__KELVANE_BEFORE_CLOSE__ = () => window.__hungClose; }`,
    );
    const asked = Date.now();
    await a.driver.close();
    await waitGone(a.appPid, 'WebDriver closed the window');
    expect(Date.now() - asked, a.stderr()).toBeGreaterThanOrEqual(1900);
    expect(a.stderr()).toContain('Kelvane: closed before the page finished its saves (no answer within 2 s)');
  });

  it('a database that refuses writes shows "Not saved" with its text, keeps the text, and closing says so', async () => {
    const { app: a, id } = await startWithProject('Read only');
    await openProject(a, id);
    const db = join(a.vault, 'db', 'vault.db');
    execFileSync('chattr', ['+i', db]);
    cleanups.push(() => execFileSync('chattr', ['-i', db]));
    // Reads still work; writes fail.
    expect(storedNotes(a, id)).toBe('Read only');
    const [write] = runDriver(a.home, [{ cmd: 'set_project_notes', args: { projectId: id, notes: 'x' } }]);
    expect(write.err).toBe('attempt to write a readonly database');

    await typeNotes(a, ' and more');
    await a.driver.wait(
      async () => (await status(a))?.startsWith('Not saved') === true,
      10_000,
      'the failure never showed',
    );
    expect(await status(a)).toBe('Not saved: attempt to write a readonly database');
    expect(await a.run<string>(`() => document.querySelector('[data-testid="notes-text"]').value`)).toBe(
      'Read only and more',
    );
    await a.screenshot('notes-not-saved');
    // The dark look shows it too, in its own colours.
    const colours = await a.run<{ light: string; dark: string }>(`() => {
      const label = document.querySelector('[data-testid="notes-status"]');
      const light = getComputedStyle(label).color;
      document.documentElement.classList.add('dark');
      const dark = getComputedStyle(label).color;
      document.documentElement.classList.remove('dark');
      return { light, dark };
    }`);
    expect(colours.light).not.toBe(colours.dark);

    await a.driver.close();
    await waitGone(a.appPid, 'WebDriver closed the window');
    expect(a.stderr()).toContain(
      `Kelvane: closed with unsaved work: notes of project ${id} not saved: attempt to write a readonly database`,
    );
    expect(storedNotes(a, id)).toBe('Read only');
  });
});
