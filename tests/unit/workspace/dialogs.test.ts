import { beforeEach, describe, expect, it, vi } from 'vitest';
import { flushSync } from 'svelte';
import { saveFileAs } from '../../../frontend/core/savefile';
import { openProject, store } from '../../../frontend/core/store.svelte';
import type { SaveFileResult } from '../../../frontend/core/types';
import type { Command } from '../../../frontend/workspace/commands/commands';
import CompileDialog from '../../../frontend/workspace/dialogs/CompileDialog.svelte';
import Palette from '../../../frontend/workspace/dialogs/Palette.svelte';
import WelcomeDialog from '../../../frontend/workspace/dialogs/WelcomeDialog.svelte';
import { buildProject, folder, text } from '../fixtures';
import { click, enter, openBuilt, show } from './mounting';

vi.mock('../../../frontend/core/savefile', () => ({ saveFileAs: vi.fn() }));

const project = () =>
  buildProject(
    {
      manuscript: [
        folder('Chapter', {}, [
          text('Arrival', { html: '<p>Fog.</p>' }),
          text('Hostile', {
            html: '<p>Safe<img src="x" onerror="window.ran = 1"><script>window.ran = 2</script> <a href="https://example.com">link</a></p>',
          }),
        ]),
      ],
    },
    'My: Book?',
  );

const key = (target: Element, init: KeyboardEventInit) => {
  const event = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init });
  target.dispatchEvent(event);
  flushSync();
  return event;
};

describe('CompileDialog', () => {
  beforeEach(() => vi.mocked(saveFileAs).mockReset());

  function open() {
    openBuilt(project(), 'Arrival');
    const onclose = vi.fn();
    const view = show(CompileDialog, { onclose });
    const $ = <E extends Element = HTMLElement>(selector: string) => view.querySelector<E>(selector)!;
    const exportButton = () => $<HTMLButtonElement>('footer .primary');
    return { view, $, onclose, exportButton };
  }

  it('reports each outcome of the export under the suggested name, and is disabled only while it runs', async () => {
    const { $, exportButton } = open();
    let finish: (value: 'saved' | 'declined') => void = () => {};
    vi.mocked(saveFileAs).mockImplementationOnce(() => new Promise((done) => (finish = done)));
    click(exportButton());
    expect(exportButton().disabled).toBe(true);
    expect(vi.mocked(saveFileAs).mock.calls[0].slice(0, 1)).toEqual(['My Book.html']);
    expect(vi.mocked(saveFileAs).mock.calls[0][2]).toBe('text/html');
    finish('saved');
    await vi.waitFor(() => expect($('.msg').textContent).toBe('Exported My Book.html.'));
    expect(exportButton().disabled).toBe(false);

    vi.mocked(saveFileAs).mockResolvedValueOnce('declined');
    click(exportButton());
    await vi.waitFor(() => expect($('.msg').textContent).toBe('Export cancelled.'));

    vi.mocked(saveFileAs).mockRejectedValueOnce(new Error('forbidden path: /etc/book.html'));
    click(exportButton());
    await vi.waitFor(() => expect($('.msg').textContent).toBe('forbidden path: /etc/book.html'));
  });

  it('keeps Tab inside the dialog, starting on the first card, and closes on Escape but not on a click inside', () => {
    const { $, view, onclose, exportButton } = open();
    const closeButton = $<HTMLButtonElement>('.x');
    expect(document.activeElement).toBe($('input[data-first]'));

    closeButton.focus();
    expect(key(closeButton, { key: 'Tab', shiftKey: true }).defaultPrevented).toBe(true);
    expect(document.activeElement).toBe(exportButton());
    expect(key(exportButton(), { key: 'Tab' }).defaultPrevented).toBe(true);
    expect(document.activeElement).toBe(closeButton);
    expect(key($('#cmp-author'), { key: 'Tab' }).defaultPrevented).toBe(false);

    // While an export runs, Done is the last stop.
    vi.mocked(saveFileAs).mockReturnValueOnce(new Promise(() => {}));
    click(exportButton());
    const done = [...view.querySelectorAll('footer .btn')].find((b) => b.textContent === 'Done')!;
    (done as HTMLButtonElement).focus();
    expect(key(done, { key: 'Tab' }).defaultPrevented).toBe(true);
    expect(document.activeElement).toBe(closeButton);

    click($('.paper'));
    expect(onclose).not.toHaveBeenCalled();
    const escape = key($('#cmp-sep'), { key: 'Escape' });
    expect(escape.defaultPrevented).toBe(true);
    expect(onclose).toHaveBeenCalledTimes(1);
    click($('.scrim'));
    expect(onclose).toHaveBeenCalledTimes(2);
  });

  it('writes every option into the project at once and previews it', () => {
    const { $, view } = open();
    click([...view.querySelectorAll('label.fmt')][2]);
    expect(store.meta!.compile.format).toBe('markdown');
    expect(view.querySelector('label.fmt.on .fn')?.textContent).toBe('Markdown');
    expect($('footer .primary').textContent?.trim()).toBe('Export Markdown');
    expect($('.paper pre.cp-pre').textContent).toContain('Fog.');

    enter($('#cmp-author'), '  Ada Lane ');
    expect(store.meta!.author).toBe('Ada Lane');
    expect($<HTMLInputElement>('#cmp-author').value).toBe('Ada Lane');
    click($('#cmp-tp'));
    click($('#cmp-ct'));
    enter($('#cmp-sep'), '⁂');
    expect(store.meta!.compile).toEqual({
      format: 'markdown',
      titlePage: false,
      chapterTitles: false,
      sceneSep: '⁂',
    });
    expect($('.paper pre').textContent).toMatch(/^Fog\.\n\n⁂\n\nSafe/);
  });

  it('shows a stored format or separator outside the lists as the engine compiles it', () => {
    openBuilt(project(), 'Arrival');
    Object.assign(store.meta!.compile, { format: 'epub', sceneSep: '~' });
    const view = show(CompileDialog, { onclose: vi.fn() });
    expect(view.querySelector('label.fmt.on')).toBeNull();
    expect(view.querySelector('footer .primary')?.textContent?.trim()).toBe('Export Standard manuscript');
    expect(view.querySelector<HTMLSelectElement>('#cmp-sep')!.selectedIndex).toBe(-1);
    expect(view.querySelector('.paper > .cp-rd .cp-sep')?.textContent).toBe('~');
  });

  it('previews a document holding foreign markup as its text only', () => {
    const { $ } = open();
    const paper = $('.paper');
    expect(paper.querySelectorAll('img, script, a, [onerror], [href]')).toHaveLength(0);
    expect(paper.textContent).toContain('Safe link');
    expect((window as unknown as { ran?: number }).ran).toBeUndefined();
  });
});

describe('Palette', () => {
  const run = vi.fn();
  const commands: Command[] = [
    { title: 'Compile…', icon: 'compile', run },
    { title: 'Save now', icon: 'check', keys: 'Ctrl S', run },
    { title: 'Hidden one', icon: 'plus', hidden: () => true, run },
  ];

  beforeEach(() => {
    run.mockReset();
    Element.prototype.scrollIntoView = vi.fn();
  });

  function open() {
    openBuilt(project(), 'Arrival');
    const onclose = vi.fn();
    const view = show(Palette, { commands, onclose });
    const input = view.querySelector<HTMLInputElement>('input')!;
    const rows = () => [...view.querySelectorAll('li[role="option"]')];
    const active = () => view.querySelector('[aria-selected="true"] .t')?.textContent;
    return { view, input, rows, active, onclose };
  }

  it('lists the visible commands with the tip for an empty query, and items once the user types', () => {
    const { view, input, rows } = open();
    expect(document.activeElement).toBe(input);
    expect(rows().map((row) => row.querySelector('.t')?.textContent)).toEqual(['Compile…', 'Save now']);
    expect(rows().map((row) => row.querySelector('kbd')?.textContent)).toEqual([undefined, 'Ctrl S']);
    expect(view.querySelector('.tip')?.textContent).toBe('Type to search every document in the project.');
    enter(input, 'arr', 'input');
    expect(rows().map((row) => row.querySelector('.t')?.textContent)).toEqual(['Arrival']);
    expect(rows()[0].querySelector('.h')?.textContent).toBe('Manuscript › Chapter');
    expect(view.querySelector('.tip')).toBeNull();
  });

  it('moves the highlight with the arrows within the list and back to the top on every change', () => {
    const { input, active } = open();
    expect(input.getAttribute('aria-activedescendant')).toBe('pal-0');
    key(input, { key: 'ArrowUp' });
    expect(active()).toBe('Compile…');
    key(input, { key: 'ArrowDown' });
    key(input, { key: 'ArrowDown' });
    expect(active()).toBe('Save now');
    expect(input.getAttribute('aria-activedescendant')).toBe('pal-1');
    enter(input, 'a', 'input');
    key(input, { key: 'ArrowDown' });
    expect(input.getAttribute('aria-activedescendant')).toBe('pal-1');
    // The same rows for the new query, and still back to the first.
    enter(input, 'A', 'input');
    expect(input.getAttribute('aria-activedescendant')).toBe('pal-0');
  });

  it('says nothing matches, and then Enter and the arrows do nothing', () => {
    const { view, input, onclose } = open();
    enter(input, 'zzz', 'input');
    expect(view.querySelector('li.none')?.textContent).toBe('Nothing matches “zzz”.');
    key(input, { key: 'ArrowDown' });
    expect(input.hasAttribute('aria-activedescendant')).toBe(false);
    expect(key(input, { key: 'Enter' }).defaultPrevented).toBe(false);
    expect(onclose).not.toHaveBeenCalled();
  });

  it('closes first and runs the row right after, by Enter or by a click', async () => {
    const { input, rows, onclose } = open();
    run.mockImplementation(() => expect(onclose).toHaveBeenCalledTimes(1));
    key(input, { key: 'Enter' });
    expect(onclose).toHaveBeenCalledTimes(1);
    expect(run).not.toHaveBeenCalled();
    await Promise.resolve();
    expect(run).toHaveBeenCalledTimes(1);

    onclose.mockReset();
    enter(input, 'arr', 'input');
    click(rows()[0]);
    await Promise.resolve();
    expect(store.selected).toBe(Object.values(store.meta!.nodes).find((n) => n.title === 'Arrival')!.id);
  });

  it('closes on Escape without stopping the key, and on a click on the dimmed area only', () => {
    const { view, input, onclose } = open();
    const seen = vi.fn();
    window.addEventListener('keydown', seen, { once: true });
    expect(key(input, { key: 'Escape' }).defaultPrevented).toBe(true);
    expect(seen).toHaveBeenCalled();
    click(view.querySelector('.tip'));
    expect(onclose).toHaveBeenCalledTimes(1);
    click(view.querySelector('.scrim'));
    expect(onclose).toHaveBeenCalledTimes(2);
  });
});

describe('WelcomeDialog', () => {
  function open() {
    openBuilt(project(), 'Arrival');
    store.welcomeOpen = true;
    const onclose = vi.fn();
    const view = show(WelcomeDialog, { onclose });
    const $ = <E extends Element = HTMLElement>(selector: string) => view.querySelector<E>(selector)!;
    const button = (name: string) =>
      [...view.querySelectorAll('.acts .btn')].find((b) => b.textContent?.trim() === name)!;
    return { view, $, onclose, button };
  }

  it.each([
    ['novel', '', 'Untitled Novel', 'Characters'],
    ['novel', '   ', 'Untitled Novel', 'Characters'],
    ['blank', '', 'Untitled Project', 'Scene 1'],
    ['blank', ' Salt ', 'Salt', 'Scene 1'],
  ])(
    'creates a %s project from the title %j as %j, leaving an empty author empty',
    async (tpl, title, stored, holds) => {
      const { $, onclose, button } = open();
      click($(`input[value="${tpl}"]`));
      enter($('#wl-name'), title, 'input');
      click(button('Create project'));
      await vi.waitFor(() => expect(onclose).toHaveBeenCalled());
      expect({ title: store.meta!.title, author: store.meta!.author }).toEqual({ title: stored, author: '' });
      expect(Object.values(store.meta!.nodes).some((node) => node.title === holds)).toBe(true);
      expect(store.welcomeOpen).toBe(false);
    },
  );

  it.each([
    ['disk', 'Your work saves automatically on this computer as you type. Nothing leaves your machine.'],
    [
      'cloud',
      'Your work saves automatically to your account as you type. Nobody else can see it, even if you share this page.',
    ],
    [
      'local',
      'Your work saves automatically in this browser as you type. Export a backup now and then from the menu.',
    ],
  ] as const)('names where a %s project is kept in the fine print', (backend, fine) => {
    store.backend = backend;
    const shown = open().$('.fine').textContent;
    store.backend = 'local';
    expect(shown).toBe(fine);
  });

  it.each([
    [
      'kept as the backup file',
      'saved',
      'Your earlier project was saved as “My Book backup.json”.',
      'Untitled Novel',
    ],
    [
      'that cannot be kept',
      new Error('Downloads are blocked.'),
      'Your project could not be kept as a backup, so nothing was replaced. Downloads are blocked.',
      'My: Book?',
    ],
  ])('replaces the writer’s own project once it is %s, and says so', async (_, outcome, message, title) => {
    await openProject();
    const { $, onclose, button } = open();
    store.hasProject = true;
    // The browser's storage has no room for the copy, so it is handed over as the backup file.
    const setItem = Storage.prototype.setItem;
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(function (this: Storage, key, value) {
      if (key.startsWith('mirel:backups/')) throw new DOMException('full', 'QuotaExceededError');
      setItem.call(this, key, value);
    });
    if (outcome instanceof Error) vi.mocked(saveFileAs).mockRejectedValueOnce(outcome);
    else vi.mocked(saveFileAs).mockResolvedValueOnce(outcome as SaveFileResult);
    click(button('Create project'));
    if (outcome instanceof Error) {
      await vi.waitFor(() => expect($('.err[role="alert"]')?.textContent).toBe(message));
      expect(onclose).not.toHaveBeenCalled();
    } else {
      await vi.waitFor(() => expect(onclose).toHaveBeenCalled());
      expect(store.toast).toBe(message);
    }
    expect(store.meta!.title).toBe(title);
    vi.restoreAllMocks();
  });

  it.each([
    ['a file that cannot be read', () => Promise.reject(new Error('')), 'Could not read that file.'],
    [
      'JSON that is no backup',
      () => Promise.resolve('{"theme":"dark"}'),
      'That file is not a Tessaline project backup.',
    ],
  ])('stays open over the project with an error line for %s', async (_, text, message) => {
    const { $, onclose } = open();
    const before = store.meta;
    const input = $<HTMLInputElement>('input[type="file"]');
    Object.defineProperty(input, 'files', { value: [{ text }] });
    input.dispatchEvent(new Event('change', { bubbles: true }));
    await vi.waitFor(() => expect($('.err[role="alert"]')?.textContent).toBe(message));
    expect(onclose).not.toHaveBeenCalled();
    expect(store.meta).toBe(before);
  });
});
