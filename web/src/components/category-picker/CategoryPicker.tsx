// The maker-category buttons: one per entry of makerCategories, in its
// order; the chosen one is pressed and filled.

import { joinClasses } from '@/lib/format/joinClasses';
import { makerCategories } from '@/components/model-card/makerCategories';

export type CategoryPickerTone = 'accent' | 'green';

const toneClasses: Record<CategoryPickerTone, { button: string; chosen: string; other: string }> = {
  accent: {
    button: 'rounded-lg px-2.5 py-1 text-xs',
    chosen: 'bg-accent text-on-fill',
    other: 'border border-line-strong bg-elevated text-ink-faint hover:border-accent',
  },
  green: {
    button: 'rounded-lg px-2 py-1 text-xs',
    chosen: 'bg-pick text-on-accent',
    other: 'border border-line-strong bg-elevated text-ink-faint hover:border-pick',
  },
};

export interface CategoryPickerProps {
  value: string;
  onChange: (value: string) => void;
  /** Label each button with its emoji before the label. */
  showEmoji?: boolean;
  tone?: CategoryPickerTone;
}

export function CategoryPicker({ value, onChange, showEmoji = false, tone = 'accent' }: CategoryPickerProps) {
  const classes = toneClasses[tone];
  return (
    <div className="flex flex-wrap gap-1.5">
      {makerCategories.map((c) => (
        <button
          key={c.value}
          type="button"
          aria-pressed={value === c.value}
          onClick={() => onChange(c.value)}
          className={joinClasses(classes.button, value === c.value ? classes.chosen : classes.other)}
        >
          {showEmoji ? `${c.emoji} ${c.label}` : c.label}
        </button>
      ))}
    </div>
  );
}
