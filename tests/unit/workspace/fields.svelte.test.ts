import { describe, expect, it, vi } from 'vitest';
import { flushSync } from 'svelte';
import { store } from '../../../frontend/core/store.svelte';
import TargetField from '../../../frontend/workspace/inspector/TargetField.svelte';
import TitleField from '../../../frontend/workspace/views/TitleField.svelte';
import { buildProject, text } from '../fixtures';
import { enter, openBuilt, show } from './mounting';

function targetField(stored: number, placeholder?: string, accept = true) {
  const owner = $state({ value: stored });
  const oncommit = vi.fn((target: number) => {
    if (accept) owner.value = target;
  });
  const view = show(TargetField, {
    id: 'goal',
    label: 'Goal',
    step: 100,
    placeholder,
    get value() {
      return owner.value;
    },
    oncommit,
  });
  return { field: view.querySelector<HTMLInputElement>('#goal')!, oncommit, owner };
}

describe('TargetField', () => {
  it.each([
    [0, 'None', ''],
    [1200, 'None', '1200'],
    [0, undefined, '0'],
  ])('shows a stored %j with placeholder %j as %j', (stored, placeholder, shown) => {
    expect(targetField(stored, placeholder).field.value).toBe(shown);
  });

  it('commits the entered target, 0 for an entry that is not one', () => {
    const { field, oncommit, owner } = targetField(1200, 'None');
    enter(field, '300');
    expect(owner.value).toBe(300);
    expect(field.value).toBe('300');
    enter(field, '-5');
    expect(oncommit).toHaveBeenLastCalledWith(0);
    expect(field.value).toBe('');
  });

  it('shows the stored target again when the owner leaves it unchanged', () => {
    const { field, oncommit } = targetField(1200, undefined, false);
    enter(field, '300');
    expect(oncommit).toHaveBeenCalledWith(300);
    expect(field.value).toBe('1200');
  });
});

describe('TitleField', () => {
  function titleField() {
    const project = buildProject({ manuscript: [text('Arrival')] });
    openBuilt(project, 'Arrival');
    const id = project.id('Arrival');
    const onpick = vi.fn();
    const view = show(TitleField, {
      id,
      get title() {
        return store.meta!.nodes[id].title;
      },
      class: 'ct',
      label: 'Card title',
      onpick,
    });
    const field = view.querySelector<HTMLInputElement>('input.ct')!;
    return { field, onpick, node: () => store.meta!.nodes[id] };
  }

  it('picks its item when focused and lets go of the focus on Enter', () => {
    const { field, onpick } = titleField();
    expect(field.getAttribute('aria-label')).toBe('Card title');
    field.focus();
    expect(onpick).toHaveBeenCalledOnce();
    field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
    flushSync();
    expect(document.activeElement).not.toBe(field);
  });

  it.each([
    ['  Landfall  ', 'Landfall'],
    ['   ', 'Untitled'],
  ])('stores a title entered as %j as %j and shows what it stored', (entered, stored) => {
    const { field, node } = titleField();
    enter(field, entered);
    expect(node().title).toBe(stored);
    expect(field.value).toBe(stored);
  });
});
