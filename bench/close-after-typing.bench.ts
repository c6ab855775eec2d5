// Closing the desktop window right after typing, fifty times: each round starts the program, types
// a word through the X keyboard, asks the window to close as a window manager does, and looks on disk
// for the word once the process has ended. Prints how many words were lost (the goal is none), how
// long those closes took, and how long a close with nothing pending takes. Run it with
//   xvfb-run -a -s "-screen 0 1920x1080x24" npx vitest bench --run bench/close-after-typing.bench.ts
// after `npm run build` and a build of the program.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { bench, describe } from 'vitest';
import { closeWindow, createNovel, storedText, typeThenClose } from '../tests/desktop/closing';
import { appId, Program } from '../tests/desktop/program';
import { roundsFigure } from './figures';

const rounds = 50;
const idleRounds = 10;

describe.skipIf(typeof window !== 'undefined' || !process.env.DISPLAY)('closing right after typing', () => {
  bench(
    `${rounds} closes, each right after typing a word`,
    async () => {
      const dataHome = mkdtempSync(join(tmpdir(), 'tessaline-bench-close-'));
      try {
        const sceneId = await createNovel(dataHome, 'Closing Bench');
        const closes: number[] = [];
        const lost: string[] = [];
        for (let round = 0; round < rounds; round++) {
          const word = `round${round}word`;
          closes.push(await typeThenClose(dataHome, 'Scene 1', word));
          if (!storedText(join(dataHome, appId), sceneId).includes(word)) lost.push(word);
        }
        const idleCloses: number[] = [];
        for (let round = 0; round < idleRounds; round++) {
          const program = await Program.start(dataHome);
          await program.saved();
          idleCloses.push(await closeWindow(program));
        }
        console.log(
          [
            '',
            `words lost: ${lost.length} of ${rounds}${lost.length ? ` (${lost.join(', ')})` : ''}`,
            roundsFigure('close request to process end, right after typing', closes),
            roundsFigure('close request to process end, nothing pending', idleCloses),
            '',
          ].join('\n'),
        );
      } finally {
        rmSync(dataHome, { recursive: true, force: true });
      }
    },
    { iterations: 1, time: 0, warmupIterations: 0, warmupTime: 0 },
  );
});
