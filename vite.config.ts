import { defineConfig } from 'vitest/config';
import { svelte } from '@sveltejs/vite-plugin-svelte';

// Font sources the style sheet carries inline as data URLs; every other asset is a file of its own.
const inlinedFonts =
  /\/(?:hanken-grotesk|jetbrains-mono)-cyrillic-ext-\d+-normal\.woff2?$|\/jetbrains-mono-vietnamese-\d+-normal\.woff2$/;

export default defineConfig({
  root: 'frontend',
  publicDir: false,
  plugins: [svelte()],
  build: {
    outDir: '../dist',
    emptyOutDir: true,
    target: 'es2022',
    assetsInlineLimit: (file) => inlinedFonts.test(file),
  },
  test: {
    root: '.',
    projects: [
      {
        extends: true,
        test: {
          name: 'unit',
          include: ['tests/unit/**/*.test.ts'],
          environment: 'jsdom',
        },
        resolve: { conditions: ['browser'] },
      },
      {
        extends: true,
        test: {
          name: 'e2e',
          include: ['tests/e2e/**/*.test.ts'],
          environment: 'node',
          testTimeout: 60_000,
          hookTimeout: 120_000,
          fileParallelism: false,
        },
      },
    ],
    benchmark: { include: ['bench/**/*.bench.ts'] },
  },
});
