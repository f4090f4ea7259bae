// The shell's plugin operations that the page uses: opening a web address in
// the system's browser, the open panel, the window's file-drop events, and
// handing the web process's freed memory back.

import { invoke, listen, releaseFreedMemory as releaseBridgeMemory, type Unlisten } from './bridge';

/** The bridge's release of the web process's freed memory (see bridge.ts), for page code outside lib/native. */
export function releaseFreedMemory(): void {
  releaseBridgeMemory();
}

/** Opens a web address with the system's default application. */
export async function openExternal(url: string): Promise<void> {
  await invoke('plugin:shell|open', { path: url });
}

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  multiple?: boolean;
  directory?: boolean;
  title?: string;
  filters?: DialogFilter[];
}

/**
 * Shows the system's open panel. Resolves with null when cancelled, one
 * absolute path for a single selection and a list for a multiple one.
 */
export function openDialog(options: OpenDialogOptions & { multiple: true }): Promise<string[] | null>;
export function openDialog(options?: OpenDialogOptions & { multiple?: false }): Promise<string | null>;
export function openDialog(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
  return invoke('plugin:dialog|open', { options });
}

/** One file-drop event of the window; the paths are absolute. */
export type DragDropEvent =
  { type: 'enter'; paths: string[] } | { type: 'over' } | { type: 'drop'; paths: string[] } | { type: 'leave' };

/** The window events through which the shell reports files dragged over it. */
export const DRAG_EVENTS = {
  enter: 'drag-enter',
  over: 'drag-over',
  drop: 'drag-drop',
  leave: 'drag-leave',
} as const;

function pathsOf(payload: unknown): string[] {
  const paths = (payload as { paths?: unknown } | null)?.paths;
  return Array.isArray(paths) ? paths.filter((p): p is string => typeof p === 'string') : [];
}

/**
 * Subscribes to the window's file-drop events (entering, moving over, dropped,
 * leaving) until the returned operation is called. If any subscription fails,
 * those already made are undone and the promise rejects.
 */
export async function onDragDropEvent(handler: (event: DragDropEvent) => void): Promise<Unlisten> {
  const subscriptions = await Promise.allSettled([
    listen<unknown>(DRAG_EVENTS.enter, (p) => handler({ type: 'enter', paths: pathsOf(p) })),
    listen<unknown>(DRAG_EVENTS.over, () => handler({ type: 'over' })),
    listen<unknown>(DRAG_EVENTS.drop, (p) => handler({ type: 'drop', paths: pathsOf(p) })),
    listen<unknown>(DRAG_EVENTS.leave, () => handler({ type: 'leave' })),
  ]);
  const unlistens = subscriptions.flatMap((s) => (s.status === 'fulfilled' ? [s.value] : []));
  const failed = subscriptions.find((s) => s.status === 'rejected');
  const unlistenAll = () => unlistens.forEach((u) => u());
  if (failed) {
    unlistenAll();
    throw failed.reason;
  }
  return unlistenAll;
}
