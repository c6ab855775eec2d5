// The built-in sample novel shown to a first-time user.
import { newNode } from './model';
import { characterSheet, newProjectSkeleton, placeSheet } from './templates';
import type { BinderNode, NodeType, ProjectData } from './types';

const morningAtThePans =
  '<p>The pans were white by six. Mara walked the clay walls between them with the long rake over her ' +
  'shoulder, testing each crust with the heel of her boot the way her mother had, listening for the thin ' +
  'crack that meant it was ready.</p>' +
  '<p>Out past the last pan the flats ran grey to the water. Gulls stood in the shallows facing the wind. ' +
  'Somewhere behind her the road wagons were already moving; she could hear the iron rims on the causeway ' +
  'stones.</p>' +
  '<p>“You’re late,” she said, when Tobin finally came down the bank with his boots unlaced.</p>' +
  '<p>“The road’s closing,” he said. “Coastguard put a notice on the toll house. After the new moon, ' +
  'nothing goes out.”</p>';

const theNotice =
  '<p>The notice had been nailed over an older one, and the older one over another, so that the toll ' +
  'house door was a thick book of paper nobody read.</p>' +
  '<p>This one people read. They stood in a loose half-ring in the mud and passed the words around as if ' +
  'saying them again might change them.</p>';

const startHere =
  '<h2>How this project is organized</h2>' +
  '<p>The <strong>Binder</strong> on the left is your project. Everything in <strong>Manuscript</strong> ' +
  'becomes the book when you compile. Research, character sheets and notes live alongside it but stay out ' +
  'of the book.</p>' +
  '<h2>Three ways to see a folder</h2>' +
  '<p>Select a chapter, then switch views at the top: <strong>Write</strong> shows every scene in the ' +
  'chapter as one continuous page. <strong>Cards</strong> shows one index card per scene with its synopsis. ' +
  'Drag cards to reorder scenes. <strong>Outline</strong> shows the same scenes as a table with label, ' +
  'status and word count.</p>' +
  '<h2>The Inspector</h2>' +
  '<p>The panel on the right holds the synopsis, notes, label and status for whatever you have selected, ' +
  'and its snapshots.</p>' +
  '<h2>Finding things</h2>' +
  '<p>Press <strong>Ctrl K</strong> (or <strong>⌘ K</strong> on a Mac) to jump to any document or run any ' +
  'command.</p>' +
  '<h2>Getting the book out</h2>' +
  '<p><strong>Compile</strong> in the top bar turns the manuscript into one file, with a live preview.</p>';

/** Build the sample novel "The Salt Road" afresh, with new node ids. */
export function sampleProject(): ProjectData {
  const { meta, add, draft, research, contents } = newProjectSkeleton('The Salt Road', 'Sample Author');
  meta.targets.draft = 60000;

  const file = (
    parent: BinderNode | null,
    type: NodeType,
    title: string,
    extra: Partial<BinderNode>,
    text?: string,
  ): BinderNode => {
    const node = add(newNode(type, title, extra), parent);
    if (text !== undefined) contents[node.id] = text;
    return node;
  };

  const pans = file(draft, 'folder', 'Chapter 1: The Pans', {
    label: 'l2',
    synopsis: 'Mara works the salt pans and learns the road is closing.',
  });
  file(
    pans,
    'text',
    'Morning at the pans',
    {
      label: 'l3',
      status: 's3',
      synopsis: 'Mara rakes the evening crust before the tide turns. Her brother is late again.',
    },
    morningAtThePans,
  );
  file(
    pans,
    'text',
    'The notice',
    {
      label: 'l3',
      status: 's2',
      synopsis: 'The toll house notice. The village argues. Old Wenn says the road has closed before.',
    },
    theNotice,
  );
  file(
    pans,
    'text',
    'Night tally',
    {
      label: 'l3',
      status: 's1',
      synopsis: 'Mara counts what the family has stored. Not enough for a closed winter.',
    },
    '',
  );

  const causeway = file(draft, 'folder', 'Chapter 2: The Causeway', {
    label: 'l2',
    synopsis: 'Mara decides to take one last load out before the closing.',
  });
  file(
    causeway,
    'text',
    'Loading in the dark',
    { label: 'l3', status: 's1', synopsis: 'Tobin refuses to come. Mara loads the cart alone.' },
    '',
  );
  file(
    causeway,
    'text',
    'The tide table',
    { label: 'l4', status: 's1', synopsis: 'Idea: the tide tables are wrong on purpose. Who benefits?' },
    '',
  );

  const characters = file(null, 'folder', 'Characters', { include: false });
  const places = file(null, 'folder', 'Places', { include: false });
  meta.top.splice(meta.top.indexOf(draft.id) + 1, 0, characters.id, places.id);

  file(
    characters,
    'text',
    'Mara Halvane',
    {
      label: 'l5',
      include: false,
      synopsis: 'Twenty-four. Salt worker. Stubborn, careful with numbers, careless with people.',
    },
    characterSheet.replace(
      '<h2>Wants</h2><p></p>',
      '<h2>Wants</h2><p>To keep the pans in the family through one more winter.</p>',
    ),
  );
  file(
    characters,
    'text',
    'Tobin Halvane',
    {
      label: 'l5',
      include: false,
      synopsis: 'Nineteen. Mara’s brother. Wants to leave on the last wagon.',
    },
    characterSheet,
  );
  file(
    places,
    'text',
    'The salt pans',
    { include: false, synopsis: 'Clay-walled evaporation pans on the tidal flats.' },
    placeSheet,
  );
  file(
    research,
    'text',
    'Start here',
    { label: 'l5', include: false, synopsis: 'A two-minute tour of how Tessaline works.' },
    startHere,
  );
  return { meta, contents };
}
