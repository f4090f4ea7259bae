// The page-side thumbnail benchmark in the real window; run through
// bench/page-thumbnails/run.sh from web/ (a plain object, since this folder
// has no node_modules of its own).
export default {
  test: {
    root: new URL('.', import.meta.url).pathname,
    include: ['page-thumbnails.bench.ts'],
    environment: 'node',
    globals: true,
    testTimeout: 1_200_000,
    hookTimeout: 120_000,
    fileParallelism: false,
  },
};
