// The files the wizard is about to import: how a path becomes a row of the
// list, which dropped paths are taken, and the filters of the open panels.

import {
  coverExtensions,
  laserProjectExtensions,
  rasterExtensions,
  threeDExtensions,
  vectorExtensions,
} from '@/lib/models/fileKinds';

/** The extensions the vault recognises, in the order the panels list them. */
export const supportedExtensions: readonly string[] = [
  ...threeDExtensions,
  ...vectorExtensions,
  ...laserProjectExtensions,
  ...rasterExtensions,
];

/** What a drop may bring: the supported extensions and ZIP archives. */
export const dropExtensions: readonly string[] = [...supportedExtensions, 'zip'];

export interface PendingFile {
  /** The absolute path exactly as the drop or the open panel gave it. */
  path: string;
  /** The text after the last "/" or "\" of the path. */
  name: string;
  /** The text after the file name's last ".", lower-cased (the whole name without one). */
  ext: string;
  /** The name the file is imported under; starts as the name less its last extension. */
  displayName: string;
}

/** The text after the last "/" or "\" of `path` (all of it without either). */
export function fileNameOf(path: string): string {
  const cut = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  return path.slice(cut + 1);
}

/** The pending row for `path`. */
export function toPendingFile(path: string): PendingFile {
  const name = fileNameOf(path);
  const dot = name.lastIndexOf('.');
  return {
    path,
    name,
    ext: (dot < 0 ? name : name.slice(dot + 1)).toLowerCase(),
    displayName: dot < 0 ? name : name.slice(0, dot),
  };
}

/**
 * The rows for the dropped `paths` whose text after the last "." is one of
 * the drop extensions (any case), in the order of the drop; others are skipped.
 */
export function pendingFromDrop(paths: readonly string[]): PendingFile[] {
  return paths
    .filter((p) => {
      const dot = p.lastIndexOf('.');
      return dot >= 0 && dropExtensions.includes(p.slice(dot + 1).toLowerCase());
    })
    .map(toPendingFile);
}

/**
 * The rows for an answer of the open panel: none when it was cancelled, else
 * one per path in the panel's order, whatever their extension.
 */
export function pendingFromPanel(answer: string | readonly string[] | null | undefined): PendingFile[] {
  if (answer === null || answer === undefined) return [];
  const paths = typeof answer === 'string' ? [answer] : answer;
  return paths.filter((p) => typeof p === 'string').map(toPendingFile);
}

/** The filters of the panel that adds files, in their order. */
export const filePanelFilters = [
  { name: 'All Supported', extensions: [...dropExtensions] },
  { name: '3D Models', extensions: [...threeDExtensions] },
  { name: 'Laser/Vector', extensions: [...vectorExtensions, ...laserProjectExtensions] },
  { name: 'Images', extensions: [...rasterExtensions] },
  { name: 'All Files', extensions: ['*'] },
];

/** The filter of the panel that picks the cover picture. */
export const coverPanelFilters = [{ name: 'Images', extensions: [...coverExtensions] }];
