// The window survives its page: when the web process dies (here: kill -9),
// the shell says so on stderr and loads the page again in a new process at
// the route it showed, where the bridge answers and a notice says once that
// the page was reloaded. At the third death within 30 s it stops reloading
// and shows an error dialog; the application still closes cleanly.
//
// WebDriver ends its session when the page's process dies, so each new page
// is reached through a new WebKitWebDriver connected to the running
// application's automation server (its WEBKIT_INSPECTOR_SERVER address).
import { spawn, spawnSync, type ChildProcess } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { Builder, Capabilities, type WebDriver } from 'selenium-webdriver';
import { afterEach, describe, expect, it } from 'vitest';
import { startApp, waitUntil, webProcessPid, type App } from './harness';

// True while `pid` runs (a zombie counts as gone).
function running(pid: number): boolean {
  try {
    return !/^\S+ \(.*\) Z/.test(readFileSync(`/proc/${pid}/stat`, 'utf8'));
  } catch {
    return false;
  }
}

function xdotool(...args: string[]): string {
  const out = spawnSync('xdotool', args, { encoding: 'utf8', timeout: 30_000 });
  return out.status === 0 ? out.stdout.trim() : '';
}

// The application's visible windows titled "Kelvane": the window, and the
// dialog when one shows.
const windows = (app: App) =>
  xdotool('search', '--all', '--onlyvisible', '--pid', String(app.appPid), '--name', '^Kelvane$')
    .split('\n')
    .filter(Boolean);

const restartLines = (app: App) =>
  app
    .stderr()
    .split('\n')
    .filter((l) => l.includes("the page's web process"));

function freePort(): Promise<number> {
  return new Promise((res, rej) => {
    const srv = createServer();
    srv.on('error', rej);
    srv.listen(0, '127.0.0.1', () => {
      const addr = srv.address();
      const port = typeof addr === 'object' && addr ? addr.port : 0;
      srv.close(() => res(port));
    });
  });
}

// A WebDriver session on the page that the application shows now.
interface Page {
  driver: WebDriver;
  run<T = unknown>(body: string, ...args: unknown[]): Promise<T>;
  count(selector: string): Promise<number>;
  route(): Promise<string>;
}

function page(driver: WebDriver): Page {
  const run = <T>(body: string, ...args: unknown[]) =>
    driver.executeScript<T>(`return (${body})(...arguments);`, ...args);
  return {
    driver,
    run,
    count: (selector) => run<number>('(s) => document.querySelectorAll(s).length', selector),
    route: () => run<string>('() => location.pathname + location.search + location.hash'),
  };
}

const drivers: ChildProcess[] = [];

// Connects a new WebKitWebDriver to the running application and, unless
// `waitForPage` is false, waits for its page: the document complete on our
// origin with the bridge in place.
async function attach(app: App, waitForPage = true): Promise<Page> {
  const env = readFileSync(`/proc/${app.appPid}/environ`, 'utf8').split('\0');
  const address = env.find((l) => l.startsWith('WEBKIT_INSPECTOR_SERVER='))?.split('=')[1];
  expect(address, 'the automation server of the application').toBeTruthy();
  const port = await freePort();
  const proc = spawn('WebKitWebDriver', [`--port=${port}`], { stdio: 'ignore' });
  drivers.push(proc);
  const url = `http://127.0.0.1:${port}`;
  await waitUntil(async () => {
    try {
      return (await fetch(`${url}/status`)).ok;
    } catch {
      return false;
    }
  }, 20_000);
  const caps = new Capabilities();
  caps.set('browserName', 'Kelvane');
  caps.set('webkitgtk:browserOptions', { targetAddress: address });
  const driver = await new Builder().usingServer(url).withCapabilities(caps).build();
  await driver.manage().setTimeouts({ script: 60_000 });
  const p = page(driver);
  if (!waitForPage) return p;
  await waitUntil(async () => {
    try {
      return await p.run<boolean>(
        "() => location.protocol === 'kelvane:' && document.readyState === 'complete' && !!window.__KELVANE__",
      );
    } catch {
      return false;
    }
  }, 60_000);
  return p;
}

// Kills the web process and waits for its successor: a new PID, then a
// session on its page. Answers both.
async function killPage(app: App): Promise<{ pid: number; page: Page }> {
  const before = webProcessPid(app.appPid);
  expect(before, 'a web process runs').not.toBeNull();
  process.kill(before!, 'SIGKILL');
  let after: number | null = null;
  await waitUntil(() => {
    after = webProcessPid(app.appPid);
    return after !== null && after !== before;
  }, 60_000);
  return { pid: after!, page: await attach(app) };
}

async function go(p: Page, path: string, ready: string): Promise<void> {
  await p.run(`(path) => { history.pushState(null, '', path); dispatchEvent(new PopStateEvent('popstate')); }`, path);
  await waitUntil(async () => (await p.count(ready)) > 0, 30_000);
}

// The frame is up (the router has taken over from the splash).
const frameShown = (p: Page) => waitUntil(async () => (await p.count('nav')) > 0, 30_000);

const notices = (p: Page) => p.count('[role="status"][data-testid="reloaded-notice"]');

describe('a page that dies', () => {
  let app: App | undefined;
  afterEach(async () => {
    await app?.close();
    app = undefined;
    for (const d of drivers.splice(0)) d.kill();
  });

  // Closes the window through `p`'s session (the web view's own close
  // request) and waits for the application to end by itself.
  async function closeWindow(p: Page): Promise<void> {
    await p.driver.close().catch(() => {});
    await waitUntil(() => !running(app!.appPid), 30_000);
  }

  it('is loaded again in a new process at its route, with a working bridge and a notice shown once', async () => {
    app = await startApp({ seed: [{ cmd: 'create_project', args: { name: 'Alpha' } }] });
    const [project] = await app.invoke<{ id: string }[]>('get_projects');
    const first = page(app.driver);
    await frameShown(first);
    await go(first, `/projects/${project!.id}`, '[data-testid="project-title"]');
    const shown = await first.route();
    expect(shown).toBe(`/projects/${project!.id}`);
    expect(await notices(first)).toBe(0);
    // The page's storage lives outside the web process: the theme stored
    // now is the new page's theme.
    await first.run(`() => localStorage.setItem('theme', 'dark')`);
    const firstPid = webProcessPid(app.appPid);

    const { pid: secondPid, page: second } = await killPage(app);
    expect(secondPid).not.toBe(firstPid);
    // The route is back, without the shell's marker, and the page shows it.
    expect(await second.route()).toBe(shown);
    await waitUntil(async () => (await second.count('[data-testid="project-title"]')) > 0, 30_000);
    expect(await second.run<boolean>(`() => document.documentElement.classList.contains('dark')`)).toBe(true);
    // The bridge answers in the new process, with the vault as it was.
    expect(await second.run<string>(`() => window.__KELVANE__.invoke('get_vault_path', {})`)).toBe(app.vault);
    const projects = await second.run<{ name: string }[]>(`() => window.__KELVANE__.invoke('get_projects', {})`);
    expect(projects.map((p) => p.name)).toEqual(['Alpha']);
    // One line on stderr, with the reason and the address.
    expect(restartLines(app)).toEqual([
      `Kelvane: the page's web process crashed or was killed; loading kelvane://localhost${shown} again`,
    ]);
    // The notice, once: dismissed, it stays away on the next page.
    await waitUntil(async () => (await notices(second)) === 1, 30_000);
    expect(
      await second.run<string>(`() => document.querySelector('[data-testid="reloaded-notice"]').textContent`),
    ).toBe('The page was reloaded after a failure.');
    await second.run(`() => document.querySelector('[data-testid="reloaded-notice"] button').click()`);
    await waitUntil(async () => (await notices(second)) === 0);
    await go(second, '/settings?tab=1#about', 'h1');
    expect(await notices(second)).toBe(0);

    // A second death later on: reloaded again, at the route it showed then.
    const { pid: thirdPid, page: third } = await killPage(app);
    expect(thirdPid).not.toBe(secondPid);
    expect(await third.route()).toBe('/settings?tab=1#about');
    expect(restartLines(app)).toHaveLength(2);
    await waitUntil(async () => (await notices(third)) === 1, 30_000);
    await closeWindow(third);
  });

  // Three kills in a row, each once the next process is up.
  async function killThrice(a: App): Promise<string> {
    await killPage(a);
    await killPage(a);
    const main = windows(a)[0]!;
    process.kill(webProcessPid(a.appPid)!, 'SIGKILL');
    await waitUntil(() => restartLines(a).length === 3, 30_000);
    expect(restartLines(a)[2]).toBe(
      "Kelvane: the page's web process crashed or was killed, 3 times within 30 s; not loading it again",
    );
    let dialog = '';
    await waitUntil(() => (dialog = windows(a).find((w) => w !== main) ?? '') !== '', 30_000);
    // No new web process comes: the line is written after the decision, so
    // by now one would have been asked for.
    expect(webProcessPid(a.appPid)).toBeNull();
    expect(running(a.appPid)).toBe(true);
    return dialog;
  }

  it("stops reloading at the third death within 30 s, shows a dialog, and the dialog's OK quits", async () => {
    app = await startApp();
    await frameShown(page(app.driver));
    const dialog = await killThrice(app);
    expect(xdotool('getwindowname', dialog)).toBe('Kelvane');
    xdotool('windowfocus', '--sync', dialog);
    xdotool('key', '--clearmodifiers', 'Return');
    await waitUntil(() => !running(app!.appPid), 30_000);
    expect(app.stderr()).not.toMatch(/CRITICAL|abort|Segmentation/i);
  });

  it('closes from the window itself while the dialog shows', async () => {
    app = await startApp();
    await frameShown(page(app.driver));
    await killThrice(app);
    // A session on the window (its page is dead): its close of the window
    // is the web view's own close request.
    await closeWindow(await attach(app, false));
    expect(restartLines(app)).toHaveLength(3);
    expect(app.stderr()).not.toMatch(/CRITICAL|abort|Segmentation/i);
  });
});
