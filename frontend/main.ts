// The page's entry: mounts the writing workspace on the page's `app` element.
import './styles/global.css';
import './styles/editor-base.css';
import { mount } from 'svelte';
import AppShell from './workspace/shell/AppShell.svelte';
import { keepPageShadow } from './workspace/pageshadow';
import { answerCloseRequests } from './workspace/shell/beforeclose';

// Boxes off the screen may skip layout and paint only in Blink (the one engine that exposes
// `userAgentData`): WebKit leaves such a box blank once its text or focus changes on screen.
if ('userAgentData' in navigator) document.documentElement.toggleAttribute('data-skip-offscreen', true);

keepPageShadow();
mount(AppShell, { target: document.getElementById('app')! });
answerCloseRequests();
