// The card-picture benchmarks in the real window; run through
// bench/card-pictures/run.sh and page-memory.sh from web/ (a plain object, since this folder
// has no node_modules of its own).
export default {
  test: {
    root: new URL('.', import.meta.url).pathname,
    include: ['card-pictures.bench.ts', 'page-memory.bench.ts'],
    environment: 'node',
    globals: true,
    testTimeout: 1_200_000,
    hookTimeout: 300_000,
    fileParallelism: false,
  },
};
