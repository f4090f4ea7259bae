// The maker categories that the page offers, in this order.

export interface MakerCategory {
  value: string;
  label: string;
  emoji: string;
}

export const makerCategories: readonly MakerCategory[] = [
  { value: 'functional', label: 'Functional', emoji: '⚙️' },
  { value: 'decorative', label: 'Decorative', emoji: '🌸' },
  { value: 'mechanical', label: 'Mechanical', emoji: '🔧' },
  { value: 'miniature', label: 'Miniature', emoji: '🎲' },
  { value: 'prop', label: 'Prop', emoji: '🎭' },
  { value: 'tool', label: 'Tool', emoji: '🛠️' },
  { value: 'replacement', label: 'Replacement', emoji: '🔄' },
  { value: 'gadget', label: 'Gadget', emoji: '💡' },
  { value: 'art', label: 'Art', emoji: '🎨' },
  { value: 'other', label: 'Other', emoji: '📦' },
];

/** True when `value` is exactly one of the ten values. */
export function isKnownMakerCategory(value: string | null | undefined): boolean {
  return makerCategories.some((c) => c.value === value);
}

/** The entry with exactly this value, if any. */
export function findMakerCategory(value: string | null | undefined): MakerCategory | undefined {
  return makerCategories.find((c) => c.value === value);
}
