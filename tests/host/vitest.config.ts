// The real program in a real window: run under an X display (scripts/test.sh uses xvfb-run).
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

export default defineConfig({
  test: {
    name: 'host',
    root: fileURLToPath(new URL('../..', import.meta.url)),
    include: ['tests/host/**/*.test.ts'],
    environment: 'node',
    testTimeout: 60_000,
    hookTimeout: 120_000,
    fileParallelism: false,
  },
});
