// The page frame in the real window: theme from local storage, the start
// route, the sidebar's active entry, and both looks as painted (light and dark
// page colours, readable text), with a screenshot of each.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { By, until } from 'selenium-webdriver';
import { makeHome, removeHome, startApp, type App } from './harness';
import { lookOf } from './looks';

async function frameShown(app: App): Promise<void> {
  await app.driver.wait(until.elementLocated(By.css('nav a[aria-label="Models"]')), 20_000);
}

// Lets the window paint what the page shows before a screenshot.
async function painted(app: App): Promise<void> {
  await app.run(
    `() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(r, 500))))`,
  );
}

async function activeLabels(app: App): Promise<string[]> {
  return app.run<string[]>(
    `() => [...document.querySelectorAll('nav a[aria-current="page"]')].map((a) => a.getAttribute('aria-label'))`,
  );
}

async function look(app: App): Promise<{ dark: boolean; stored: string | null; path: string; length: number }> {
  return app.run(
    `() => ({
      dark: document.documentElement.classList.contains('dark'),
      stored: localStorage.getItem('theme'),
      path: location.pathname,
      length: history.length,
    })`,
  );
}

describe('the frame on first launch', () => {
  let app: App;
  let projectId: string;

  beforeAll(async () => {
    app = await startApp({ seed: [{ cmd: 'create_project', args: { name: 'Frame project' } }] });
    const projects = await app.invoke<Array<{ id: string; name: string }>>('get_projects');
    projectId = projects.find((p) => p.name === 'Frame project')!.id;
  });

  afterAll(async () => {
    await app?.close();
  });

  it('lands on /models from / with the light look, "light" stored, and no entry for / behind it', async () => {
    await frameShown(app);
    // The frame can draw before the start route has been replaced and the
    // theme stored; both follow in effects, and the sidebar marks the new
    // route in a render after that.
    await app.driver.wait(async () => {
      const now = await look(app);
      return now.path === '/models' && now.stored !== null && (await activeLabels(app)).length > 0;
    }, 10_000);
    const state = await look(app);
    expect(state.path).toBe('/models');
    expect(state.dark).toBe(false);
    expect(state.stored).toBe('light');
    // "/" was replaced, not pushed: the window's history holds one entry.
    expect(state.length).toBe(1);
    expect(await activeLabels(app)).toEqual(['Models']);
    const splash = await app.driver.findElements(By.xpath("//*[text()='Loading Kelvane…']"));
    expect(splash).toHaveLength(0);
  });

  it('goes back from another page to /models, never to /', async () => {
    await app.driver.findElement(By.css('nav a[aria-label="About"]')).click();
    await app.driver.wait(async () => (await activeLabels(app)).join() === 'About', 10_000);
    expect((await look(app)).path).toBe('/about');
    await app.driver.navigate().back();
    await app.driver.wait(async () => (await activeLabels(app)).join() === 'Models', 10_000);
    expect((await look(app)).path).toBe('/models');
    await app.driver.navigate().back();
    await new Promise((r) => setTimeout(r, 300));
    expect((await look(app)).path).toBe('/models');
    expect(await activeLabels(app)).toEqual(['Models']);
  });

  it('marks "Projects" on a project\'s own path, and the projects list path', async () => {
    await app.run(
      `(path) => { history.pushState(null, '', path); dispatchEvent(new PopStateEvent('popstate')); }`,
      `/projects/${projectId}`,
    );
    await app.driver.wait(async () => (await activeLabels(app)).join() === 'Projects', 10_000);
    expect(await activeLabels(app)).toEqual(['Projects']);
    expect((await look(app)).path.toLowerCase()).toMatch(/^\/projects/);

    await app.driver.get('kelvane://localhost/PROJECTS');
    await frameShown(app);
    expect(await activeLabels(app)).toEqual(['Projects']);
  });

  it('shows the frame with an empty page area at a path without a route', async () => {
    await app.driver.get('kelvane://localhost/no-such-page');
    await frameShown(app);
    const area = await app.run<{ children: number; logo: boolean }>(
      `() => ({ children: document.querySelector('[data-testid="page-area"]').children.length, logo: !!document.querySelector('aside img[alt="Kelvane"]') })`,
    );
    expect(area).toEqual({ children: 0, logo: true });
    expect(await activeLabels(app)).toEqual([]);
  });

  it('shows the light frame: dark, readable text on a light page', async () => {
    await app.driver.get('kelvane://localhost/');
    await frameShown(app);
    await app.driver.wait(until.elementLocated(By.css('[data-testid="library-empty"]')), 20_000);
    await painted(app);
    const page = await lookOf(app, 'No models found');
    expect(page.backgroundLuminance).toBeGreaterThan(0.7);
    expect(page.contrast).toBeGreaterThanOrEqual(4.5);
    await app.screenshot('frame-light');
  });
});

describe('the frame with "dark" stored', () => {
  let home: string;
  let app: App | undefined;

  beforeAll(() => {
    home = makeHome('e2e-frame');
  });

  afterAll(async () => {
    await app?.close();
    await removeHome(home);
  });

  it('keeps the stored theme across launches and shows the dark look from the start', async () => {
    const first = await startApp({ home });
    await frameShown(first);
    await first.run(`() => localStorage.setItem('theme', 'dark')`);
    await first.close();

    app = await startApp({ home });
    // The class is set by the first render, while the splash is up; by the
    // time the frame shows it must be there and the value stored again.
    await frameShown(app);
    const state = await look(app);
    expect(state.dark).toBe(true);
    expect(state.stored).toBe('dark');
    const background = await app.run<string>(`() => getComputedStyle(document.querySelector('aside')).backgroundColor`);
    expect(background).toBe('rgb(26, 26, 26)');
    await app.driver.wait(until.elementLocated(By.css('[data-testid="library-empty"]')), 20_000);
    await painted(app);
    const page = await lookOf(app, 'No models found');
    expect(page.backgroundLuminance).toBeLessThan(0.05);
    expect(page.contrast).toBeGreaterThanOrEqual(4.5);
    await app.screenshot('frame-dark');
  });
});
