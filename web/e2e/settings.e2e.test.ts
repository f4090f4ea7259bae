// The settings and About pages and the update banner in the real window, with
// a local server on 127.0.0.1 standing in for the publisher's site and a
// stand-in opener (xdg-open, dbus-send, and xdg-mime with an application for
// folders) on the search path that only writes down what it was asked to open.
import { chmodSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { By, until } from 'selenium-webdriver';
import { startApp, waitUntil, type App } from './harness';
import { lookOf } from './looks';

const TEST_PUBLISHER_KEY = 'kelvane_test_publisher';

interface Publisher {
  origin: string;
  manifest: string;
  news: string;
  requests: string[];
  server: Server;
}

function startPublisher(): Promise<Publisher> {
  const publisher = { manifest: '', news: '', requests: [] as string[] } as Publisher;
  publisher.server = createServer((req, res) => {
    const path = (req.url ?? '').split('?')[0];
    publisher.requests.push(req.url ?? '');
    const body =
      path === '/kelvane/releases/latest.json'
        ? publisher.manifest
        : path === '/api/announcements/news.html'
          ? publisher.news
          : null;
    if (body === null) {
      res.writeHead(404).end('not here');
      return;
    }
    res.writeHead(200, { 'content-type': 'text/plain; charset=utf-8' }).end(body);
  });
  return new Promise((resolve) => {
    publisher.server.listen(0, '127.0.0.1', () => {
      const addr = publisher.server.address();
      publisher.origin = `http://127.0.0.1:${typeof addr === 'object' && addr ? addr.port : 0}`;
      resolve(publisher);
    });
  });
}

// Puts an opener on the search path that logs its arguments instead of opening.
function fakeOpener(): { dir: string; log: string; opened: () => string[] } {
  const dir = mkdtempSync(join(tmpdir(), 'kelvane-opener-'));
  const log = join(dir, 'opened.log');
  writeFileSync(log, '');
  for (const [name, status] of [
    ['xdg-open', 0],
    ['dbus-send', 1],
  ] as const) {
    const script = join(dir, name);
    writeFileSync(script, `#!/bin/sh\nprintf '%s %s\\n' '${name}' "$*" >> '${log}'\nexit ${status}\n`);
    chmodSync(script, 0o755);
  }
  // An application is set for folders, so the opener is started (not logged:
  // the log holds only what was opened).
  const mime = join(dir, 'xdg-mime');
  writeFileSync(
    mime,
    `#!/bin/sh\ncase "$2" in default) echo kelvane-test-files.desktop ;; filetype) echo inode/directory ;; esac\n`,
  );
  chmodSync(mime, 0o755);
  process.env.PATH = `${dir}:${process.env.PATH ?? ''}`;
  return {
    dir,
    log,
    opened: () =>
      readFileSync(log, 'utf8')
        .split('\n')
        .filter((l) => l.length > 0),
  };
}

async function frameShown(app: App): Promise<void> {
  await app.driver.wait(until.elementLocated(By.css('nav a[aria-label="Models"]')), 20_000);
}

async function painted(app: App): Promise<void> {
  await app.run(
    `() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(r, 500))))`,
  );
}

// Points the window's publisher at `origin` and restarts the page, so that the
// banner makes its one check against it.
async function restartWith(app: App, origin: string): Promise<void> {
  // Let the current page finish its start before it is replaced.
  await frameShown(app);
  await app.run(`(key, origin) => localStorage.setItem(key, origin)`, TEST_PUBLISHER_KEY, origin);
  await app.driver.navigate().refresh();
  await app.driver.wait(
    async () => (await app.run<boolean>(`() => document.readyState === 'complete' && !!window.__KELVANE__`)) === true,
    20_000,
  );
  await frameShown(app);
}

const textShown = (app: App, text: string) => app.run<boolean>(`(t) => document.body.innerText.includes(t)`, text);

async function visit(app: App, label: 'Settings' | 'About' | 'Models'): Promise<void> {
  await app.driver.findElement(By.css(`nav a[aria-label="${label}"]`)).click();
  await waitUntil(async () => (await app.run<string>(`() => location.pathname`)) === `/${label.toLowerCase()}`);
}

async function clickButton(app: App, name: string): Promise<void> {
  const button = await app.driver.wait(
    until.elementLocated(By.xpath(`//button[normalize-space(.)='${name}' or @aria-label='${name}']`)),
    10_000,
  );
  await app.driver.wait(until.elementIsEnabled(button), 10_000);
  await button.click();
}

const bannerShown = (app: App) => app.run<boolean>(`() => !!document.querySelector('[data-testid="update-banner"]')`);

describe('with the publisher reachable', () => {
  let publisher: Publisher;
  let opener: ReturnType<typeof fakeOpener>;
  let app: App;

  beforeAll(async () => {
    publisher = await startPublisher();
    publisher.manifest = JSON.stringify({ version: '0.3.0', download_x64: `${publisher.origin}/dl/kelvane-0.3.0.deb` });
    publisher.news = [
      '<h3>Kelvane news</h3>',
      '<p>New <strong>release</strong> notes.</p>',
      '<ul><li>Faster import</li></ul>',
      `<p><a href="${publisher.origin}/story"><em>Read the story</em></a></p>`,
      '<script>window.__newsRan = true; document.title = "script ran";</script>',
      '<img src="missing.png" alt="" onerror="window.__newsRan = true">',
    ].join('');
    opener = fakeOpener();
    app = await startApp();
    expect(await app.run<boolean>(`() => navigator.webdriver === true`)).toBe(true);
    await restartWith(app, publisher.origin);
  });

  afterAll(async () => {
    await app?.close();
    publisher?.server.close();
    if (opener) rmSync(opener.dir, { recursive: true, force: true });
  });

  it('shows the banner for a newer release; Download goes to the opener', async () => {
    await waitUntil(() => bannerShown(app));
    const manifestAsks = publisher.requests.filter((r) => r.startsWith('/kelvane/releases/latest.json'));
    // The first launch may already have read the stand-in before its one check.
    expect(manifestAsks.length).toBeGreaterThanOrEqual(1);
    for (const ask of manifestAsks) expect(ask).toMatch(/^\/kelvane\/releases\/latest\.json\?t=\d+$/);
    expect(await textShown(app, 'Version 0.3.0 is ready to download (you have 0.1.2).')).toBe(true);
    await painted(app);
    await app.screenshot('update-banner');
    await clickButton(app, 'Download');
    await waitUntil(() => opener.opened().some((l) => l === `xdg-open ${publisher.origin}/dl/kelvane-0.3.0.deb`));
  });

  it('Dismiss stores the version and a later run stays quiet for it', async () => {
    await clickButton(app, 'Dismiss');
    await waitUntil(async () => !(await bannerShown(app)));
    expect(await app.run(`() => localStorage.getItem('update_dismissed')`)).toBe('0.3.0');

    const asked = publisher.requests.length;
    await restartWith(app, publisher.origin);
    await waitUntil(() => publisher.requests.length > asked);
    await painted(app);
    expect(await bannerShown(app)).toBe(false);

    // A different version text shows the strip again.
    publisher.manifest = JSON.stringify({ version: 'v0.3.0' });
    await restartWith(app, publisher.origin);
    await waitUntil(() => bannerShown(app));
    expect(
      await app.run<number>(`() => document.querySelectorAll('[data-testid="update-banner"] button').length`),
    ).toBe(1);
    await clickButton(app, 'Dismiss');
    await waitUntil(async () => !(await bannerShown(app)));
    publisher.manifest = JSON.stringify({ version: '0.3.0', download_x64: `${publisher.origin}/dl/kelvane-0.3.0.deb` });
  });

  it('shows the vault path and opens it with "Open in Explorer"', async () => {
    await visit(app, 'Settings');
    await waitUntil(
      async () =>
        (await app.run<string>(`() => document.querySelector('[data-testid="vault-path"]').textContent`)) === app.vault,
    );
    const before = opener.opened().length;
    await clickButton(app, 'Open in Explorer');
    await waitUntil(() => opener.opened().length > before);
    expect(
      opener
        .opened()
        .slice(before)
        .some((l) => l.includes(app.vault) || l.includes(join(app.home, 'Documents'))),
    ).toBe(true);
    expect(await textShown(app, 'db/vault.db')).toBe(true);
  });

  it('switches the theme with the button and the swatches, painting each look readably', async () => {
    const sections = await app.run<string[]>(
      `() => [...document.querySelectorAll('h2')].map((h) => h.textContent.trim())`,
    );
    expect(sections).toEqual(['Appearance', 'Storage', 'Vault Folders', 'Updates']);
    const look = () =>
      app.run<{ dark: boolean; stored: string | null; line: string }>(`() => ({
        dark: document.documentElement.classList.contains('dark'),
        stored: localStorage.getItem('theme'),
        line: document.querySelector('[data-testid="theme-line"]').textContent,
      })`);
    expect(await look()).toEqual({ dark: false, stored: 'light', line: 'Light Mode' });
    await app.driver.findElement(By.css('[data-testid="swatch-light"]')).click();
    expect(await look()).toEqual({ dark: false, stored: 'light', line: 'Light Mode' });
    await painted(app);
    const light = await lookOf(app, 'Appearance');
    expect(light.backgroundLuminance).toBeGreaterThan(0.7);
    expect(light.contrast).toBeGreaterThanOrEqual(4.5);
    await app.screenshot('settings-light');

    await clickButton(app, 'Switch to Dark');
    await waitUntil(async () => (await look()).dark);
    expect(await look()).toEqual({ dark: true, stored: 'dark', line: 'Dark Mode' });
    await painted(app);
    const dark = await lookOf(app, 'Appearance');
    expect(dark.backgroundLuminance).toBeLessThan(0.05);
    expect(dark.contrast).toBeGreaterThanOrEqual(4.5);
    expect(dark.text).not.toEqual(light.text);
    await app.screenshot('settings-dark');

    await app.driver.findElement(By.css('[data-testid="swatch-light"]')).click();
    await waitUntil(async () => !(await look()).dark);
    expect(await look()).toEqual({ dark: false, stored: 'light', line: 'Light Mode' });
  });

  it('Check on the settings page finds the release and offers its download', async () => {
    expect(await textShown(app, 'Current version v0.1.2')).toBe(true);
    await clickButton(app, 'Check');
    await waitUntil(() => textShown(app, 'Version 0.3.0 is available (you have 0.1.2)'));
    expect(await app.driver.findElements(By.xpath(`//button[normalize-space(.)='Download']`))).toHaveLength(1);
  });

  it('shows the news fragment without running its script; a link click goes to the opener', async () => {
    await visit(app, 'About');
    await app.driver.wait(until.elementLocated(By.css('[data-testid="news-box"]')), 15_000);
    expect(await app.run(`() => document.querySelector('[data-testid="news-box"]').textContent`)).toContain(
      'Kelvane news',
    );
    expect(
      await app.run(`() => ({
        ran: window.__newsRan ?? false,
        title: document.title,
        scripts: document.querySelectorAll('[data-testid="news-box"] script').length,
        handlers: document.querySelectorAll('[data-testid="news-box"] [onerror]').length,
      })`),
    ).toEqual({ ran: false, title: 'Kelvane', scripts: 0, handlers: 0 });
    expect(publisher.requests).toContain('/api/announcements/news.html');

    const before = opener.opened().length;
    await app.driver.findElement(By.xpath(`//*[@data-testid='news-box']//em[text()='Read the story']`)).click();
    await waitUntil(() => opener.opened().slice(before).includes(`xdg-open ${publisher.origin}/story`));
    expect(await app.run(`() => location.href`)).toMatch(/^kelvane:\/\/[^/]*\/about$/);
    expect(publisher.requests).not.toContain('/story');
  });

  it("shows the About page's sections readably in both looks", async () => {
    const sections = await app.run<string[]>(
      `() => [...document.querySelectorAll('h2')].map((h) => h.textContent.trim())`,
    );
    expect(sections).toEqual(expect.arrayContaining(['What is Kelvane?', 'Support the Project', 'About Dorvik Works']));
    await painted(app);
    const light = await lookOf(app, 'What is Kelvane?');
    expect(light.backgroundLuminance).toBeGreaterThan(0.7);
    expect(light.contrast).toBeGreaterThanOrEqual(4.5);
    await app.screenshot('about-light');
    await app.run(`() => { document.documentElement.classList.add('dark'); }`);
    await painted(app);
    const dark = await lookOf(app, 'What is Kelvane?');
    expect(dark.backgroundLuminance).toBeLessThan(0.05);
    expect(dark.contrast).toBeGreaterThanOrEqual(4.5);
    await app.screenshot('about-dark');
    await app.run(`() => { document.documentElement.classList.remove('dark'); }`);
  });
});

describe('with the publisher unreachable', () => {
  let app: App;
  let closedOrigin: string;

  beforeAll(async () => {
    const gone = await startPublisher();
    closedOrigin = gone.origin;
    await new Promise((r) => gone.server.close(r));
    app = await startApp();
    await restartWith(app, closedOrigin);
  });

  afterAll(async () => {
    await app?.close();
  });

  it("shows no banner, the check's failure with its reason and the news failure notice, quickly", async () => {
    await painted(app);
    expect(await bannerShown(app)).toBe(false);

    await visit(app, 'Settings');
    const started = Date.now();
    await clickButton(app, 'Check');
    const line = () =>
      app.run<string>(`() => document.querySelector('[data-testid="update-line"]')?.textContent ?? ''`);
    await waitUntil(async () => (await line()).startsWith("Couldn't check for updates: "));
    expect(Date.now() - started).toBeLessThan(5_000);
    // The reason is the native fetch's own text.
    expect(await line()).toMatch(/^Couldn't check for updates: .*connect/i);
    expect(await textShown(app, 'You have the latest version.')).toBe(false);
    expect(await textShown(app, "You're up to date — v0.1.2")).toBe(false);
    expect(await textShown(app, 'Software Update')).toBe(true);
    expect(await bannerShown(app)).toBe(false);

    await visit(app, 'About');
    await waitUntil(() => textShown(app, "Couldn't load announcements right now."));
    expect(await bannerShown(app)).toBe(false);
  });
});
