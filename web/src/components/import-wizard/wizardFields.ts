// The wizard's text rules: the most tags, the length of the model name, and
// the name a new project gets.

import type { PendingFile } from './pendingFiles';

/** The longest model name, in UTF-16 code units. */
export const maxNameLength = 50;

/** The most tags one publish carries; a further tag is not added. */
export const maxTags = 50;

/** `text` cut to the first `maxNameLength` UTF-16 code units. */
export function clampName(text: string): string {
  return text.slice(0, maxNameLength);
}

/**
 * The project name of an unbound publish: the name text trimmed, else the
 * first file's display name, else "Untitled".
 */
export function projectNameFor(nameText: string, files: readonly PendingFile[]): string {
  const trimmed = nameText.trim();
  if (trimmed !== '') return trimmed;
  const first = files[0]?.displayName ?? '';
  return first !== '' ? first : 'Untitled';
}
