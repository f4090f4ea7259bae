// Shell benchmarks in the real window; run through bench/shell/run.sh from web/
// (a plain object, since this folder has no node_modules of its own).
export default {
  test: {
    root: new URL('.', import.meta.url).pathname,
    include: ['shell.bench.ts'],
    environment: 'node',
    globals: true,
    testTimeout: 600_000,
    hookTimeout: 120_000,
    fileParallelism: false,
  },
};
