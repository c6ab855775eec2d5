// The whole program in real windows: run under an X display (scripts/test.sh uses xvfb-run).
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

export default defineConfig({
  test: {
    name: 'desktop',
    root: fileURLToPath(new URL('../..', import.meta.url)),
    include: ['tests/desktop/**/*.test.ts'],
    environment: 'node',
    testTimeout: 120_000,
    hookTimeout: 120_000,
    // One file at a time: the save dialog is answered through the X server's keyboard focus.
    fileParallelism: false,
    // The crash test's workers each drive a program of their own.
    maxConcurrency: 8,
  },
});
