import { beforeEach, expect, it } from 'vitest';
import { flushSync } from 'svelte';
import {
  createNode,
  moveNode,
  moveToTrash,
  selectNode,
  setContent,
  updateNode,
} from '../../../frontend/core/nodeops';
import { store } from '../../../frontend/core/store.svelte';
import { manuscriptWords } from '../../../frontend/core/tree';
import GoalRing from '../../../frontend/workspace/shell/GoalRing.svelte';
import { buildProject, folder, text } from '../fixtures';
import { openBuilt, show } from './mounting';

const words = (n: number) => `<p>${Array.from({ length: n }, () => 'tide').join(' ')}</p>`;

let built: ReturnType<typeof buildProject>;
let ring: HTMLElement;

beforeEach(() => {
  built = buildProject({
    manuscript: [
      folder('One', {}, [text('A', { html: words(3) }), text('B', { html: words(5) })]),
      folder('Two', {}, [folder('Deep', {}, [text('C', { html: words(7) })])]),
      text('Loose', { html: words(2) }),
    ],
    research: [text('Fact', { html: words(11) })],
  });
  openBuilt(built, 'A');
  store.ready = true;
  store.meta!.targets.draft = 1000;
  ring = show(GoalRing, {});
});

/** The manuscript total as the ring's tooltip shows it. */
function shown(): number {
  flushSync();
  const title = ring.querySelector('.goal')!.getAttribute('title')!;
  return Number(/Manuscript: ([\d,]+) of/.exec(title)![1].replace(/,/g, ''));
}

it('shows the manuscript total after every kind of change, each part of it followed on its own', () => {
  const id = built.id;
  const changes: [string, () => void][] = [
    ['a document added to a chapter', () => setContent(createNode('text'), words(4))],
    ['a text changed deep down', () => setContent(id('C'), words(1))],
    [
      'a document added under the Manuscript itself',
      () => {
        selectNode(store.meta!.draftId);
        setContent(createNode('text'), words(6));
      },
    ],
    ['a chapter left out of the book', () => updateNode(id('One'), { include: false })],
    ['a scene left out', () => updateNode(id('C'), { include: false })],
    ['a scene moved between chapters', () => moveNode(id('B'), id('Deep'), 0)],
    ['a chapter moved into Research', () => moveNode(id('Two'), store.meta!.researchId, 0)],
    ['a research text moved into the book', () => moveNode(id('Fact'), id('One'), 0)],
    ['a scene trashed', () => moveToTrash(id('Loose'))],
  ];
  expect(shown()).toBe(17);
  for (const [change, run] of changes) {
    run();
    expect(shown(), change).toBe(manuscriptWords(store.meta!));
  }
});
