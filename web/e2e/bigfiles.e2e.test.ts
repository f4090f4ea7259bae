// Selecting large STL models in the window: measurements more than checks,
// run with KELVANE_E2E_HEAVY=1. bench/shell/run.sh takes the same figures
// beside those of another build.
import { copyFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { seedBigStls, timeSelection } from './bigModels';
import { makeHome, removeHome, startApp, testdataDir, type App } from './harness';

describe.skipIf(!process.env.KELVANE_E2E_HEAVY)('large STL models', () => {
  let app: App;
  let ids: string[];
  const home = makeHome('bigfiles');

  beforeAll(async () => {
    const thumb = join(home, 'thumb.png');
    copyFileSync(join(testdataDir, 'images', 'png', 'libpng', 'pngsuite', 'basn6a08.png'), thumb);
    ids = seedBigStls(home, thumb, [12, 1_000_000, 4_000_000]);
    app = await startApp({ home });
  }, 180_000);

  afterAll(async () => {
    await app?.close();
    await removeHome(home);
  });

  // The first model of a session also pays for the lighting panorama and
  // the shaders: a small one goes first and shows that share.
  it.each([
    ['small', 0],
    ['50 MB', 1],
    ['200 MB', 2],
  ])(
    'shows a %s STL with its estimate while the page keeps drawing',
    async (label, index) => {
      const times = await timeSelection(app, ids[index]!);
      console.log(`${label} STL: ${JSON.stringify(times)}`);
      await app.screenshot(`bigfiles-${index}`);
      expect(times.firstFrameMs).toBeGreaterThan(0);
      expect(times.estimateMs).toBeGreaterThan(0);
    },
    180_000,
  );
});
