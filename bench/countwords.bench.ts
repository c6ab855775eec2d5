// How long counting a whole novel takes: 150,000 words of editor HTML.
import { bench, describe } from 'vitest';
import { countWords } from '../frontend/core/model';

const vocabulary = [
  'the',
  'salt',
  'road’s',
  'closing',
  'Mara',
  'walked',
  'well-known',
  "don't",
  'causeway',
  'tide',
  'naïve',
  'stones',
  '1998',
  'wagons',
  'AT&amp;T',
  'evening',
  'crust',
  'grey',
  'water',
  'gulls',
];

function manuscript(words: number): string {
  const paragraphs: string[] = [];
  let written = 0;
  for (let p = 0; written < words; p++) {
    const length = Math.min(60 + (p % 80), words - written);
    const parts: string[] = [];
    for (let i = 0; i < length; i++) {
      const word = vocabulary[(p * 7 + i * 13) % vocabulary.length];
      parts.push(i % 17 === 5 ? `<em>${word}</em>` : i % 23 === 9 ? `${word}&nbsp;—` : word);
    }
    written += length;
    const tag = p % 40 === 0 ? 'h2' : 'p';
    paragraphs.push(`<${tag}>${parts.join(' ')}.</${tag}>`);
    if (p % 25 === 24) paragraphs.push('<hr>');
  }
  return paragraphs.join('');
}

const novel = manuscript(150_000);
const counted = countWords(novel);
console.log(`manuscript: ${counted} words, ${novel.length} characters`);

describe('countWords', () => {
  bench(
    `a ${counted}-word manuscript`,
    () => {
      countWords(novel);
    },
    { time: 3000, warmupIterations: 20 },
  );
});
