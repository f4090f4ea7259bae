// The chips of a tag box, the same for every box: typed text is normalised;
// a name that an existing tag has becomes that tag's chip, any other name a
// chip with a temporary id until its owner creates the tag. Chips are
// distinct by id.

import type { Tag } from '@/lib/native/types';

export const newTagPrefix = '__new__';

// Trimmed, lower-cased, each inner run of white space turned into one "-".
export function normalizeTagName(text: string): string {
  return text.trim().toLowerCase().replace(/\s+/g, '-');
}

export function isNewChip(chip: Tag): boolean {
  return chip.id.startsWith(newTagPrefix);
}

// The chips after adding `text`; null when the text normalises to nothing.
// `knownTags` are the tags that exist already; at `maxChips` chips nothing
// is added.
export function addTagText(
  chips: readonly Tag[],
  knownTags: readonly Tag[],
  text: string,
  maxChips = Infinity,
): readonly Tag[] | null {
  const name = normalizeTagName(text);
  if (name === '') return null;
  const existing = knownTags.find((t) => t.name === name);
  const chip: Tag = existing ? { id: existing.id, name: existing.name } : { id: newTagPrefix + name, name };
  return addChip(chips, chip, maxChips);
}

// The chips with `chip` at the end, unless a chip already has its id or the
// box is full; then the same list.
export function addChip(chips: readonly Tag[], chip: Tag, maxChips = Infinity): readonly Tag[] {
  if (chips.length >= maxChips || chips.some((c) => c.id === chip.id)) return chips;
  return [...chips, { id: chip.id, name: chip.name }];
}

export function removeChip(chips: readonly Tag[], id: string): Tag[] {
  return chips.filter((c) => c.id !== id);
}

// Of the known tags those no chip holds, in their order, at most ten.
export function suggestions(knownTags: readonly Tag[], chips: readonly Tag[]): Tag[] {
  const chosen = new Set(chips.map((c) => c.id));
  return knownTags.filter((t) => !chosen.has(t.id)).slice(0, 10);
}

// How a box treats the text it commits (Enter, ",", leaving the field, or
// its owner's save).
export interface TagEntryRules {
  knownTags?: readonly Tag[];
  maxChips?: number;
  // Text that normalises to nothing stays in the field instead of being
  // cleared.
  keepBlankText?: boolean;
}

// The chips and the field's text after committing `text`. A repeated name or
// a full box adds nothing but still empties the field.
export function commitTagText(
  chips: readonly Tag[],
  text: string,
  rules: TagEntryRules = {},
): { chips: readonly Tag[]; text: string } {
  const next = addTagText(chips, rules.knownTags ?? [], text, rules.maxChips);
  if (next === null) return { chips, text: rules.keepBlankText ? text : '' };
  return { chips: next, text: '' };
}
