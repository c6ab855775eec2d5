// The project the typing benchmarks type into: a 20,000-word document, a 43,000-word one and a
// 200-scene folder of 500 words each, in chromium and in the desktop window alike.
import { projectOf } from '../tests/e2e/steps';

const words =
  'the salt road closing Mara walked causeway tide stones wagons evening crust grey water gulls'.split(' ');

/** Make paragraphs of 100 words each, `count` words in all. */
export function prose(count: number, seed: number): string {
  let html = '';
  for (let done = 0; done < count; done += 100) {
    const paragraph = Array.from(
      { length: Math.min(100, count - done) },
      (_, i) => words[(seed + done + i * 7) % 15],
    );
    html += `<p>${paragraph.join(' ')}.</p>`;
  }
  return html;
}

const scenes: Record<string, string> = {};
for (let i = 1; i <= 200; i++) scenes[`Scene ${i}`] = prose(500, i);

/** The text of the 43,000-word document. */
export const longest = prose(43_000, 3);

/** The project, and the ids of its items by title. */
export const typingProject = projectOf({
  Start: '<p>Begin.</p>',
  Long: prose(20_000, 0),
  Longest: longest,
  Stack: scenes,
});

/** What each timed run types: 275 keys of plain prose. */
export const typedText = 'and the tide came in over the stones while she counted '.repeat(5);
