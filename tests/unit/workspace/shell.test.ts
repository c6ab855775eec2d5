import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { flushSync } from 'svelte';
import { importBackup } from '../../../frontend/core/backup';
import { saveFileAs } from '../../../frontend/core/savefile';
import { store } from '../../../frontend/core/store.svelte';
import { binderUi } from '../../../frontend/workspace/binder/binderUi.svelte';
import AppShell from '../../../frontend/workspace/shell/AppShell.svelte';
import { backupFileName } from '../../../frontend/core/keep';
import { exportBackup, openBackupPicker, shellUi } from '../../../frontend/workspace/shell/shell.svelte';
import { buildProject, text } from '../fixtures';
import { click, openBuilt, show } from './mounting';

vi.mock('../../../frontend/core/backup', () => ({
  backupJson: () => '{"tessaline":1}',
  importBackup: vi.fn(),
}));
vi.mock('../../../frontend/core/savefile', () => ({ saveFileAs: vi.fn() }));
vi.mock('../../../frontend/core/store.svelte', async (original) => ({
  ...(await original<object>()),
  openProject: vi.fn(async () => {}),
}));

// A media query that the test moves across the narrow line.
let narrow = false;
let queryListeners: ((event: { matches: boolean }) => void)[] = [];

function crossTo(width: 'narrow' | 'wide') {
  narrow = width === 'narrow';
  for (const listener of queryListeners) listener({ matches: narrow });
  flushSync();
}

let page: HTMLElement;

beforeEach(() => {
  narrow = false;
  queryListeners = [];
  window.matchMedia = ((query: string) => ({
    media: query,
    matches: narrow,
    addEventListener: (_: string, listener: (event: { matches: boolean }) => void) =>
      queryListeners.push(listener),
    removeEventListener: (_: string, listener: (event: { matches: boolean }) => void) =>
      (queryListeners = queryListeners.filter((other) => other !== listener)),
  })) as unknown as typeof window.matchMedia;
  store.toast = '';
  store.view = 'write';
  shellUi.moreOpen = false;
  const project = buildProject(
    { manuscript: [text('Opening', { html: '<p>one two three</p>' })] },
    'My: Book?',
  );
  openBuilt(project, 'Opening');
  store.ready = true;
  page = show(AppShell, {});
});

afterEach(() => {
  vi.useRealTimers();
  vi.mocked(importBackup).mockReset();
  vi.mocked(saveFileAs).mockReset();
});

function button(label: string): HTMLElement {
  const found = page.querySelector<HTMLElement>(`[aria-label="${label}"]`);
  if (!found) throw new Error(`no control labelled ${label}`);
  return found;
}

describe('backup file names', () => {
  it.each([
    ['My: Book?', 'My Book backup.json'],
    ['', 'Project backup.json'],
    ['\\/:*?"<>|', ' backup.json'],
    [' Spaced ', ' Spaced  backup.json'],
  ])('names a backup of %j %j', (title, name) => {
    expect(backupFileName(title)).toBe(name);
  });
});

describe('narrow mode', () => {
  it('resets both panes at every crossing of the line, whatever the user chose', () => {
    click(button('Hide Inspector'));
    expect(page.querySelector('aside.inspector')).toBeNull();
    crossTo('narrow');
    expect(binderUi.narrow).toBe(true);
    expect(page.querySelector('aside')).toBeNull();
    crossTo('wide');
    expect(page.querySelectorAll('aside')).toHaveLength(2);
  });

  it('shows the panes as overlays whose veils close only their own pane, toggles never pressed', () => {
    crossTo('narrow');
    click(button('Show Binder'));
    click(button('Show Inspector'));
    expect(button('Hide Binder').getAttribute('aria-pressed')).toBe('false');
    expect(page.querySelector('.shell')!.classList.contains('narrow')).toBe(true);
    click(button('Close Inspector'));
    expect(store.inspectorOpen).toBe(false);
    expect(store.binderOpen).toBe(true);
  });

  it('closes the Binder when a tab switches the view in a narrow window, not in a wide one', () => {
    click(page.querySelector('[role="tab"][title="Cards (Alt 2)"]'));
    expect(store.view).toBe('cards');
    expect(store.binderOpen).toBe(true);
    crossTo('narrow');
    click(button('Show Binder'));
    click(page.querySelector('[role="tab"][title="Outline (Alt 3)"]'));
    expect(store.view).toBe('outline');
    expect(store.binderOpen).toBe(false);
  });
});

describe('toasts', () => {
  it('empties a toast 2600 ms after it was first set, even when set again to the same text', () => {
    vi.useFakeTimers();
    store.toast = 'Restored';
    flushSync();
    vi.advanceTimersByTime(2000);
    store.toast = 'Restored';
    flushSync();
    vi.advanceTimersByTime(600);
    flushSync();
    expect(store.toast).toBe('');
    expect(page.querySelector('.toast')).toBeNull();
  });

  it('gives a new text its own 2600 ms', () => {
    vi.useFakeTimers();
    store.toast = 'Moved to Trash';
    flushSync();
    vi.advanceTimersByTime(2000);
    store.toast = 'Restored';
    flushSync();
    vi.advanceTimersByTime(2599);
    flushSync();
    expect(page.querySelector('.toast')?.textContent).toBe('Restored');
    vi.advanceTimersByTime(1);
    expect(store.toast).toBe('');
  });
});

describe('the More menu', () => {
  it('closes on a click outside it, but not on a Binder row\u2019s actions button', () => {
    click(button('More'));
    click(page.querySelector('[data-binder-row] .more'));
    expect(shellUi.moreOpen).toBe(true);
    expect(binderUi.menu).not.toBeNull();
    click(page.querySelector('main'));
    expect(shellUi.moreOpen).toBe(false);
    expect(binderUi.menu).toBeNull();
  });

  it('stays open, as does a row\u2019s menu, when a command opens the backup picker', () => {
    click(button('More'));
    click(page.querySelector('[data-binder-row] .more'));
    openBackupPicker();
    expect(shellUi.moreOpen).toBe(true);
    expect(binderUi.menu).not.toBeNull();
  });

  it('names its Inspector entry after the pane and toggles it', () => {
    click(button('More'));
    const entry = [...page.querySelectorAll('[role="menuitem"]')].find(
      (item) => item.textContent === 'Hide Inspector',
    );
    click(entry!);
    expect(store.inspectorOpen).toBe(false);
    expect(shellUi.moreOpen).toBe(false);
  });
});

describe('the goal ring', () => {
  it.each([
    [0, 0, '0 94.25', false],
    [4, 2, '47.125 94.25', false],
    [2, 3, '94.25 94.25', true],
  ])(
    'with a daily target of %d and %d words today draws the dash %j (reached: %s)',
    (target, words, dash, reached) => {
      store.meta!.targets.session = target;
      store.meta!.session = { date: store.meta!.session!.date, start: 3 - words };
      flushSync();
      const arc = page.querySelector('.goal .arc')!;
      expect(arc.getAttribute('stroke-dasharray')).toBe(dash);
      expect(arc.classList.contains('done')).toBe(reached);
      expect(page.querySelector('.goal')!.getAttribute('title')).toBe(
        `Today: ${words} of ${target.toLocaleString()} words. Manuscript: 3 of 80,000.`,
      );
    },
  );

  it('shows 0% of the book for a manuscript target of 0', () => {
    store.meta!.targets.draft = 0;
    flushSync();
    expect(page.querySelector('.goal .hide-m .gn')!.textContent).toBe('0%');
  });
});

describe('backups', () => {
  it('exports under the title\u2019s file name and reports only a finished export', async () => {
    vi.mocked(saveFileAs).mockResolvedValueOnce('saved').mockResolvedValueOnce('declined');
    await exportBackup();
    expect(saveFileAs).toHaveBeenCalledWith('My Book backup.json', '{"tessaline":1}', 'application/json');
    expect(store.toast).toBe('Backup exported');
    store.toast = '';
    await exportBackup();
    expect(store.toast).toBe('');
  });

  it.each([
    [new Error('Storage is blocked.'), 'Storage is blocked.'],
    [new Error(''), ''],
  ])('shows a failed export\u2019s message, or nothing without one', async (failure, toast) => {
    vi.mocked(saveFileAs).mockRejectedValueOnce(failure);
    await exportBackup();
    expect(store.toast).toBe(toast);
  });

  async function choose(file: File | null) {
    const input = page.querySelector<HTMLInputElement>('input[type="file"]')!;
    Object.defineProperty(input, 'files', { configurable: true, value: file ? [file] : [] });
    input.dispatchEvent(new Event('change', { bubbles: true }));
    await vi.waitFor(() => expect(importBackup).toHaveBeenCalledTimes(file ? 1 : 0));
    await Promise.resolve();
    return input;
  }

  const kept = 'Your earlier project is kept as “A 2026-12-19 11-38-05 backup.json” in the backups folder.';
  it.each([
    ['', 'Project opened from backup'],
    [kept, `Project opened from backup. ${kept}`],
    [
      new Error('That file is not a Tessaline project backup.'),
      'That file is not a Tessaline project backup.',
    ],
    [new Error(''), 'Could not open that file.'],
  ])('opens a chosen file (outcome %j) and reports %j', async (outcome, toast) => {
    if (outcome instanceof Error) vi.mocked(importBackup).mockRejectedValueOnce(outcome);
    else vi.mocked(importBackup).mockResolvedValueOnce(outcome);
    await choose(new File(['{"meta":{}}'], 'a backup.json'));
    await vi.waitFor(() => expect(store.toast).toBe(toast));
    expect(importBackup).toHaveBeenCalledWith('{"meta":{}}');
  });

  it('does nothing when the picker closes without a choice', async () => {
    await choose(null);
    expect(importBackup).not.toHaveBeenCalled();
    expect(store.toast).toBe('');
  });
});
