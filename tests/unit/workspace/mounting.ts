// Mount a component into the test document and take everything down again after each test.
import { afterEach } from 'vitest';
import { flushSync, mount, unmount, type Component } from 'svelte';
import { installProject, store } from '../../../frontend/core/store.svelte';
import type { BuiltProject } from '../fixtures';

let mounted: Record<string, unknown>[] = [];

// The test document lays nothing out: every element it shows counts as on the screen.
globalThis.IntersectionObserver ??= class {
  constructor(private readonly report: IntersectionObserverCallback) {}
  observe(target: Element) {
    queueMicrotask(() =>
      this.report([{ target, isIntersecting: true } as IntersectionObserverEntry], this as never),
    );
  }
  unobserve() {}
  disconnect() {}
} as never;

// Nor does it resize anything.
globalThis.ResizeObserver ??= class {
  observe() {}
  unobserve() {}
  disconnect() {}
} as never;

afterEach(() => {
  for (const component of mounted) unmount(component);
  mounted = [];
  document.body.replaceChildren();
});

/** Mount the component with its properties and give back the element that holds it. */
export function show<Props extends Record<string, unknown>>(
  component: Component<Props>,
  props: Props,
): HTMLElement {
  const target = document.createElement('div');
  document.body.append(target);
  mounted.push(mount(component, { target, props }));
  flushSync();
  return target;
}

/** Put a built project into the store as the sample, so nothing is written, with one node selected. */
export function openBuilt(project: BuiltProject, selected: string): void {
  installProject(project.meta, project.contents);
  store.hasProject = false;
  store.selected = project.id(selected);
}

/** Set a field's value and send the event that commits it. */
export function enter(field: Element | null, value: string, event: 'input' | 'change' = 'change'): void {
  if (!(
    field instanceof HTMLInputElement ||
    field instanceof HTMLTextAreaElement ||
    field instanceof HTMLSelectElement
  ))
    throw new Error('no field to enter into');
  field.value = value;
  field.dispatchEvent(new Event(event, { bubbles: true }));
  flushSync();
}

/** Click an element and let the page update. */
export function click(element: Element | null): void {
  if (!(element instanceof HTMLElement)) throw new Error('nothing to click');
  element.click();
  flushSync();
}
