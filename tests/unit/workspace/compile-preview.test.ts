import { describe, expect, it } from 'vitest';
import { compileManuscript } from '../../../frontend/core/compile';
import type { CompileFormatId } from '../../../frontend/core/types';
import { previewBuilder, type Preview } from '../../../frontend/workspace/dialogs/preview';
import { buildProject, folder, text, type NodeSpec } from '../fixtures';

const endings = [
  '<p>Plain end.</p>',
  '<ul><li><p>listed</p></li></ul><p></p>',
  '<h2>Heading</h2>',
  '<p>&nbsp;</p>',
];

function book() {
  const chapters: NodeSpec[] = [];
  for (let c = 1; c <= 3; c++) {
    const scenes: NodeSpec[] = [];
    for (let s = 1; s <= 12; s++)
      scenes.push(text(`Scene ${c}.${s}`, { html: `<p>Scene ${c}.${s} &amp; more.</p>${endings[s % 4]}` }));
    scenes.push(text(`Foreign ${c}`, { html: '<div><span>loose</span></div><p onclick="x()">kept</p>' }));
    chapters.push(folder(`Chapter ${c}`, {}, scenes));
  }
  const project = buildProject({ manuscript: chapters }, 'Runs & Blocks');
  project.meta.author = 'Ana';
  return project;
}

function compiled(meta: ReturnType<typeof book>['meta'], contents: ReturnType<typeof book>['contents']) {
  return compileManuscript(meta, contents, 5000).html;
}

/** Build every run of the preview, and give the preview. */
function whole(preview: Preview): DocumentFragment {
  while (preview.more());
  return preview.fragment;
}

/** The preview's markup without its runs. */
function withoutRuns(html: string): string {
  const holder = document.createElement('div');
  holder.append(whole(previewBuilder()(html)));
  for (const run of holder.querySelectorAll('.run')) run.replaceWith(...run.childNodes);
  return holder.innerHTML;
}

function parsedWhole(html: string): string {
  const holder = document.createElement('div');
  holder.innerHTML = html;
  return holder.innerHTML;
}

describe('previewBuilder', () => {
  it.each(['manuscript', 'reader', 'markdown', 'plain'] as CompileFormatId[])(
    'holds the %s fragment as parsed whole, cut into runs',
    (format) => {
      const { meta, contents } = book();
      Object.assign(meta.compile, { format, titlePage: true });
      const html = compiled(meta, contents);
      expect(withoutRuns(html)).toBe(parsedWhole(html));
      const holder = document.createElement('div');
      holder.append(whole(previewBuilder()(html)));
      expect(holder.querySelectorAll('.run').length).toBeGreaterThan(
        format === 'manuscript' || format === 'reader' ? 1 : 0,
      );
    },
  );

  it('moves the blocks of the last preview into the next and parses only the changed ones', () => {
    const { meta, contents, id } = book();
    const previewFragment = previewBuilder();
    meta.compile.format = 'manuscript';
    const first = document.createElement('div');
    first.append(whole(previewFragment(compiled(meta, contents))));
    const scene = first.querySelector('.cp-scene');

    meta.compile.format = 'reader';
    meta.compile.sceneSep = '⁂';
    contents[id('Scene 2.5')] = '<p>Rewritten.</p>';
    const html = compiled(meta, contents);
    const second = document.createElement('div');
    second.append(whole(previewFragment(html)));
    expect(second.querySelector('.cp-scene')).toBe(scene);
    expect(second.querySelectorAll('.cp-sep')).toHaveLength(36);
    for (const run of second.querySelectorAll('.run')) run.replaceWith(...run.childNodes);
    expect(second.innerHTML).toBe(parsedWhole(html));
    // Another dialog's builder starts afresh.
    expect(whole(previewBuilder()(html)).querySelector('.cp-scene')).not.toBe(scene);
  });

  it('shows the first run at once, then one run a step, holding the height of the others meanwhile', () => {
    const { meta, contents } = book();
    const preview = previewBuilder()(compiled(meta, contents));
    const holder = document.createElement('div');
    holder.append(preview.fragment);
    const rest = () => holder.querySelector<HTMLElement>('.cp > div:not(.run)');
    expect(holder.querySelectorAll('.run')).toHaveLength(1);
    const height = parseInt(rest()!.style.height);
    expect(height).toBeGreaterThan(0);
    expect(preview.more()).toBe(true);
    expect(holder.querySelectorAll('.run')).toHaveLength(2);
    expect(parseInt(rest()!.style.height)).toBeLessThan(height);
    whole(preview);
    expect(rest()).toBeNull();
  });

  it('keeps the blocks of a preview left half built for the one after it', () => {
    const { meta, contents } = book();
    const previewFragment = previewBuilder();
    const first = whole(previewFragment(compiled(meta, contents)));
    const sceneOf = (fragment: DocumentFragment) =>
      [...fragment.querySelectorAll('.cp-scene')].find((scene) => scene.textContent?.includes('Scene 3.12'));
    const lastScene = sceneOf(first);
    meta.compile.format = 'reader';
    previewFragment(compiled(meta, contents));
    meta.compile.format = 'manuscript';
    const third = whole(previewFragment(compiled(meta, contents)));
    expect(sceneOf(third)).toBe(lastScene);
  });
});
