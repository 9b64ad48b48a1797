import { defineConfig } from 'vitest/config';

// Page tests drive real Chromium and the end-to-end tests drive the real program, so files
// run one at a time: two cores cannot hold several browsers and a window shell at once.
export default defineConfig({
  esbuild: { jsx: 'automatic' },
  test: {
    include: ['web/**/*.test.{ts,tsx}', 'tests/**/*.test.ts'],
    fileParallelism: false,
    testTimeout: 60_000,
    hookTimeout: 120_000,
  },
});
