// End-to-end tests in the application's real window, driven by WebKitWebDriver.
// Run under a display (xvfb-run) inside a D-Bus session; see e2e/harness.ts.
import { defineConfig } from 'vitest/config';

export default defineConfig({
  test: {
    include: ['e2e/**/*.e2e.test.ts'],
    environment: 'node',
    testTimeout: 90_000,
    hookTimeout: 90_000,
    fileParallelism: false,
    pool: 'forks',
  },
});
