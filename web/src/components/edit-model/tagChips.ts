// The tag chips of the Edit Model dialog: normalising typed text, adding a
// chip (an existing tag keeps its id, a new name gets a temporary id until
// the save creates it) and the suggestions under the box.

import type { Tag } from '@/lib/native/types';

export const newTagPrefix = '__new__';

// Trimmed, lower-cased, each inner run of white space turned into one "-".
export function normalizeTagName(text: string): string {
  return text.trim().toLowerCase().replace(/\s+/g, '-');
}

export function isNewChip(chip: Tag): boolean {
  return chip.id.startsWith(newTagPrefix);
}

// The chips after adding `text`; null when the text normalises to nothing
// (the field then keeps its text).
export function addTagText(chips: readonly Tag[], allTags: readonly Tag[], text: string): Tag[] | null {
  const name = normalizeTagName(text);
  if (name === '') return null;
  const existing = allTags.find((t) => t.name === name);
  const chip: Tag = existing ? { id: existing.id, name: existing.name } : { id: newTagPrefix + name, name };
  return addChip(chips, chip);
}

// The chips with `chip` at the end, unless a chip already has its id.
export function addChip(chips: readonly Tag[], chip: Tag): Tag[] {
  if (chips.some((c) => c.id === chip.id)) return [...chips];
  return [...chips, { id: chip.id, name: chip.name }];
}

export function removeChip(chips: readonly Tag[], id: string): Tag[] {
  return chips.filter((c) => c.id !== id);
}

// Of all tags those no chip holds, in their order, at most ten.
export function suggestions(allTags: readonly Tag[], chips: readonly Tag[]): Tag[] {
  const chosen = new Set(chips.map((c) => c.id));
  return allTags.filter((t) => !chosen.has(t.id)).slice(0, 10);
}
