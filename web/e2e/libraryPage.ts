// Reading the model library page in the window: its address, its count line
// and the cards in the document. Shared by the behaviour tests and the
// measurements of large libraries.
import { waitForSelector, type App } from './harness';

export const pageUrl = 'kelvane://localhost/models';

export async function waitLoaded(app: App): Promise<void> {
  await waitForSelector(app, '[data-testid="library-loading"]', false, 20_000);
}

export async function countText(app: App): Promise<string> {
  return app.run<string>(`() => document.querySelector('[data-testid="library-count"]')?.textContent ?? ''`);
}

export async function waitCount(app: App, text: string): Promise<void> {
  await app.driver.wait(async () => (await countText(app)) === text, 10_000, `count line never read ${text}`);
  await waitLoaded(app);
}

export async function cardIds(app: App): Promise<string[]> {
  return app.run<string[]>(
    `() => [...document.querySelectorAll('[data-testid="model-card"], [data-testid="model-row"]')].map((e) => e.dataset.modelId)`,
  );
}
