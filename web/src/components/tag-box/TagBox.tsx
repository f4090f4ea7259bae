// A tag box: a chip per tag with its remove button, then the field in which
// Enter, "," and leaving the field commit the typed text and Backspace in
// the empty field removes the last chip. When existing tags are known, those
// not chosen are offered under the box.

import { useRef, type KeyboardEvent } from 'react';
import { X } from 'lucide-react';
import type { Tag } from '@/lib/native/types';
import { joinClasses } from '@/lib/format/joinClasses';
import { addChip, commitTagText, removeChip, suggestions, type TagEntryRules } from './tagChips';

export type TagBoxTone = 'accent' | 'green';

const toneClasses: Record<TagBoxTone, { chip: string; suggestion: string }> = {
  accent: {
    chip: 'bg-accent/15 text-accent',
    suggestion: 'text-suggestion hover:text-accent',
  },
  green: {
    chip: 'bg-pick-tint text-pick',
    suggestion: 'text-suggestion hover:text-pick',
  },
};

export interface TagBoxProps extends TagEntryRules {
  /** Prefix of the box's test ids: "{prefix}-tag-box", "-tag-chip", "-tag-suggestion". */
  testIdPrefix: string;
  inputId: string;
  /** The field's placeholder while there are no chips. */
  placeholder: string;
  chips: readonly Tag[];
  text: string;
  onTextChange: (text: string) => void;
  onChipsChange: (chips: readonly Tag[]) => void;
  /** Written before each chip's name (and each suggestion's, after "+"). */
  chipPrefix?: string;
  tone?: TagBoxTone;
}

export function TagBox(props: TagBoxProps) {
  const {
    chips,
    text,
    onTextChange,
    onChipsChange,
    knownTags = [],
    maxChips,
    chipPrefix = '',
    tone = 'accent',
  } = props;
  const field = useRef<HTMLInputElement>(null);
  const classes = toneClasses[tone];

  const commit = () => {
    const next = commitTagText(chips, text, props);
    if (next.chips !== chips) onChipsChange(next.chips);
    if (next.text !== text) onTextChange(next.text);
  };

  const onKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter' || event.key === ',') {
      event.preventDefault();
      commit();
    } else if (event.key === 'Backspace' && text === '' && chips.length > 0) {
      event.preventDefault();
      onChipsChange(chips.slice(0, -1));
    }
  };

  return (
    <>
      <div
        data-testid={`${props.testIdPrefix}-tag-box`}
        onClick={() => field.current?.focus()}
        className="input-field flex min-h-[42px] cursor-text flex-wrap items-center gap-1.5"
      >
        {chips.map((chip) => (
          <span
            key={chip.id}
            data-testid={`${props.testIdPrefix}-tag-chip`}
            className={joinClasses('flex items-center gap-1 rounded-md px-1.5 py-0.5 text-xs', classes.chip)}
          >
            {chipPrefix}
            {chip.name}
            <button
              type="button"
              aria-label={`Remove ${chip.name}`}
              onClick={(e) => {
                e.stopPropagation();
                onChipsChange(removeChip(chips, chip.id));
              }}
            >
              <X size={11} />
            </button>
          </span>
        ))}
        <input
          id={props.inputId}
          ref={field}
          value={text}
          onChange={(e) => onTextChange(e.target.value)}
          onKeyDown={onKey}
          onBlur={commit}
          placeholder={chips.length === 0 ? props.placeholder : ''}
          className="min-w-[6rem] flex-1 bg-transparent text-sm outline-none"
        />
      </div>
      {knownTags.length > 0 && (
        <div className="mt-1.5 flex flex-wrap gap-1">
          {suggestions(knownTags, chips).map((tag) => (
            <button
              key={tag.id}
              type="button"
              data-testid={`${props.testIdPrefix}-tag-suggestion`}
              onClick={() => {
                const next = addChip(chips, tag, maxChips);
                if (next !== chips) onChipsChange(next);
              }}
              className={joinClasses('rounded px-1.5 py-0.5 text-xs', classes.suggestion)}
            >
              +{chipPrefix}
              {tag.name}
            </button>
          ))}
        </div>
      )}
    </>
  );
}
