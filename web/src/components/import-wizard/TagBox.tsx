// The wizard's tag box: a chip per tag with its remove button, and the field
// in which Enter, "," and leaving the field commit the typed text.

import { useRef, type KeyboardEvent } from 'react';
import { X } from 'lucide-react';
import { commitTag } from './wizardFields';

export interface TagBoxProps {
  tags: readonly string[];
  text: string;
  onTextChange: (text: string) => void;
  onTagsChange: (tags: readonly string[]) => void;
}

export function TagBox({ tags, text, onTextChange, onTagsChange }: TagBoxProps) {
  const field = useRef<HTMLInputElement>(null);

  const commit = () => {
    const next = commitTag(tags, text);
    if (next !== tags) onTagsChange(next);
    onTextChange('');
  };

  const onKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter' || event.key === ',') {
      event.preventDefault();
      commit();
    } else if (event.key === 'Backspace' && text === '' && tags.length > 0) {
      event.preventDefault();
      onTagsChange(tags.slice(0, -1));
    }
  };

  return (
    <div
      data-testid="wizard-tag-box"
      onClick={() => field.current?.focus()}
      className="input-field flex min-h-[42px] cursor-text flex-wrap items-center gap-1.5"
    >
      {tags.map((tag) => (
        <span
          key={tag}
          data-testid="wizard-tag-chip"
          className="flex items-center gap-1 rounded-md bg-(--mw-accent)/15 px-1.5 py-0.5 text-xs text-(--mw-accent)"
        >
          {tag}
          <button
            type="button"
            aria-label={`Remove ${tag}`}
            onClick={(e) => {
              e.stopPropagation();
              onTagsChange(tags.filter((t) => t !== tag));
            }}
          >
            <X size={11} />
          </button>
        </span>
      ))}
      <input
        id="tag-input-wizard"
        ref={field}
        value={text}
        onChange={(e) => onTextChange(e.target.value)}
        onKeyDown={onKey}
        onBlur={commit}
        placeholder={tags.length === 0 ? 'Press "Enter" to separate tags' : ''}
        className="min-w-[6rem] flex-1 bg-transparent text-sm outline-none"
      />
    </div>
  );
}
