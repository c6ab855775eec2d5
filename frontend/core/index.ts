// The project core's public entry.
export type * from './types';
export * from './host/services';
export * from './model';
export * from './tree';
export * from './templates';
export * from './sample';
export * from './convert';
export * from './storage/backend';
export * from './storage/chain';
export * from './storage/local';
export * from './storage/cloud';
export * from './storage/disk';
export * from './storage/choose';
export * from './store.svelte';
export * from './nodeops';
export * from './settings';
