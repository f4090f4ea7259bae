// Step 2 of the wizard: the cover slot, the model name with its counter (not
// shown when the wizard is bound to a project), the maker category and the tags.

import { useEffect, useState } from 'react';
import { ImageIcon } from 'lucide-react';
import { assetUrl } from '@/lib/format/assetUrl';
import type { Tag } from '@/lib/native/types';
import { TagBox } from '@/components/tag-box/TagBox';
import { CategoryPicker } from '@/components/category-picker/CategoryPicker';
import { fileNameOf } from './pendingFiles';
import { clampName, maxNameLength, maxTags } from './wizardFields';

export interface InfoStepProps {
  coverPath: string | null;
  onPickCover: () => void;
  showName: boolean;
  name: string;
  onNameChange: (name: string) => void;
  makerCategory: string;
  onMakerCategoryChange: (value: string) => void;
  tags: readonly Tag[];
  tagText: string;
  onTagTextChange: (text: string) => void;
  onTagsChange: (tags: readonly Tag[]) => void;
}

function Required() {
  return <span className="mr-1 text-danger">*</span>;
}

export function InfoStep(props: InfoStepProps) {
  const { coverPath } = props;
  const [coverFailed, setCoverFailed] = useState(false);
  useEffect(() => setCoverFailed(false), [coverPath]);

  return (
    <div className="flex flex-col gap-4">
      <div>
        <p className="text-sm font-medium text-ink">Model Pictures</p>
        <p className="mb-2 text-xs text-ink-faint">jpg/gif/png. Please use real print photos.</p>
        <p className="mb-1 text-xs text-ink-dim">Web/App cover 4:3</p>
        <button
          type="button"
          data-testid="wizard-cover"
          onClick={props.onPickCover}
          className="group relative flex aspect-[4/3] w-56 items-center justify-center overflow-hidden rounded-xl border-2 border-dashed border-line-strong bg-elevated hover:border-accent/60"
        >
          {coverPath ? (
            <>
              {!coverFailed && (
                <img
                  src={assetUrl(coverPath)}
                  alt=""
                  onError={() => setCoverFailed(true)}
                  className="absolute inset-0 h-full w-full object-cover"
                />
              )}
              <span className="absolute inset-0 flex items-center justify-center bg-overlay/50 px-2 text-xs text-on-fill opacity-0 transition-opacity group-hover:opacity-100">
                {fileNameOf(coverPath)}
              </span>
            </>
          ) : (
            <span className="flex flex-col items-center gap-1 text-xs text-ink-dim">
              <ImageIcon size={22} />
              4:3
            </span>
          )}
        </button>
      </div>

      <p className="text-sm font-semibold text-ink">Model Information</p>

      {props.showName && (
        <div>
          <label htmlFor="wizard-model-name" className="mb-1 block text-sm font-medium text-ink">
            <Required />
            Model Name
          </label>
          <div className="relative">
            <input
              id="wizard-model-name"
              value={props.name}
              onChange={(e) => props.onNameChange(clampName(e.target.value))}
              placeholder="Enter model name…"
              className="input-field w-full pr-14"
            />
            <span
              data-testid="wizard-name-counter"
              className="absolute top-1/2 right-3 -translate-y-1/2 text-xs text-ink-faint"
            >
              {props.name.length}/{maxNameLength}
            </span>
          </div>
        </div>
      )}

      <div>
        <p className="mb-1 text-sm font-medium text-ink">
          <Required />
          Category
        </p>
        <CategoryPicker value={props.makerCategory} onChange={props.onMakerCategoryChange} />
      </div>

      <div>
        <p className="mb-1 text-sm font-medium text-ink">
          Tags ({props.tags.length} / {maxTags})
        </p>
        <TagBox
          testIdPrefix="wizard"
          inputId="tag-input-wizard"
          placeholder='Press "Enter" to separate tags'
          maxChips={maxTags}
          chips={props.tags}
          text={props.tagText}
          onTextChange={props.onTagTextChange}
          onChipsChange={props.onTagsChange}
        />
      </div>
    </div>
  );
}
