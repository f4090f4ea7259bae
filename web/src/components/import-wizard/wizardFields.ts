// The wizard's text rules: the tag normaliser and the tag list, the length
// of the model name, and the name a new project gets.

import type { PendingFile } from './pendingFiles';

/** The longest model name, in UTF-16 code units. */
export const maxNameLength = 50;

/** The most tags one publish carries; a further tag is not added. */
export const maxTags = 50;

/** `text` cut to the first `maxNameLength` UTF-16 code units. */
export function clampName(text: string): string {
  return text.slice(0, maxNameLength);
}

/** Trimmed, lower-cased, every run of white space replaced by "-". */
export function normalizeTag(text: string): string {
  return text.trim().toLowerCase().replace(/\s+/g, '-');
}

/**
 * The tag list after committing the typed `text`: its normalised form is
 * appended when it is not empty, not yet listed and the list is not full.
 * Otherwise the list comes back unchanged (the same array).
 */
export function commitTag(tags: readonly string[], text: string): readonly string[] {
  const tag = normalizeTag(text);
  if (tag === '' || tags.includes(tag) || tags.length >= maxTags) return tags;
  return [...tags, tag];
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

/** The text the wizard shows for a failure: a command's error text unchanged, else its message. */
export function errorText(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  return String(error);
}
