// The page's entry: mounts the writing workspace on the page's `app` element.
import './styles/global.css';
import './styles/editor-base.css';
import { mount } from 'svelte';
import AppShell from './workspace/shell/AppShell.svelte';

mount(AppShell, { target: document.getElementById('app')! });
