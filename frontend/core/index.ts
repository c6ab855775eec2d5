// The project core's public entry.
export type * from './types';
export * from './host/services';
export * from './model';
export * from './tree';
