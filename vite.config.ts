import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';
import { svelte } from '@sveltejs/vite-plugin-svelte';

// Font sources the style sheet carries inline as data URLs; every other asset is a file of its own.
const inlinedFonts =
  /\/(?:hanken-grotesk|jetbrains-mono)-cyrillic-ext-\d+-normal\.woff2?$|\/jetbrains-mono-vietnamese-\d+-normal\.woff2$/;

// The desktop bridge's lazily loaded modules keep the names the host's asset table knows them by.
const bridgeChunks: [string, string][] = [
  ['/frontend/core/host/core.ts', 'assets/core-[hash].js'],
  ['/frontend/core/host/fs.ts', 'assets/dist-js-[hash].js'],
  ['/frontend/core/host/dialog.ts', 'assets/dist-js-[hash].js'],
];

export default defineConfig({
  root: 'frontend',
  publicDir: false,
  plugins: [svelte({ configFile: fileURLToPath(new URL('./svelte.config.js', import.meta.url)) })],
  build: {
    outDir: '../dist',
    emptyOutDir: true,
    target: 'es2022',
    assetsInlineLimit: (file) => inlinedFonts.test(file),
    rolldownOptions: {
      output: {
        chunkFileNames: (chunk) =>
          bridgeChunks.find(([module]) => chunk.moduleIds.some((id) => id.endsWith(module)))?.[1] ??
          'assets/[name]-[hash].js',
      },
    },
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
          // Generous: a loaded machine can take seconds to transform a test file's first import.
          testTimeout: 20_000,
          benchmark: { include: [] },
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
          benchmark: { include: [] },
        },
      },
      {
        extends: true,
        test: {
          name: 'bench',
          include: [],
          environment: 'node',
          hookTimeout: 120_000,
          benchmark: { include: ['bench/**/*.bench.ts'] },
        },
      },
    ],
  },
});
