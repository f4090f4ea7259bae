// The dialog in which the user edits one model: cover picture, name,
// description, maker category and tags. Its fields are set anew at each
// opening; "Save" stores them in a fixed order (see saveEditedModel) and
// hands the saved record back.

import { useEffect, useRef, useState, type KeyboardEvent } from 'react';
import { ImagePlus, X } from 'lucide-react';
import type { Model, Tag } from '@/lib/native/types';
import { addTagToModel, createTag, getModelTags, getTags, importCoverImage, setModelTags, updateModel } from '@/lib/native/commands';
import { openDialog } from '@/lib/native/shell';
import { assetUrl } from '@/lib/format/assetUrl';
import { joinClasses } from '@/lib/format/joinClasses';
import { coverExtensions } from '@/lib/models/fileKinds';
import { Modal } from '@/components/Modal';
import { Input } from '@/components/Input';
import { Button } from '@/components/Button';
import { isKnownMakerCategory, makerCategories } from '@/components/model-card/makerCategories';
import { addChip, addTagText, removeChip, suggestions } from './tagChips';
import { saveEditedModel, type EditModelCommands } from './saveEditedModel';

export interface EditModelDialogProps {
  /** The model being edited; the dialog is open while it is set. */
  model: Model | null;
  onClose: () => void;
  /**
   * Called with the saved record after a successful save (also when the
   * dialog was closed while the save ran). The dialog then calls onClose
   * if it is still shown.
   */
  onSaved: (model: Model) => void;
}

const commands: EditModelCommands = { updateModel, createTag, setModelTags, addTagToModel, importCoverImage };

const coverFilters = [{ name: 'Images', extensions: [...coverExtensions] }];

export function EditModelDialog({ model, onClose, onSaved }: EditModelDialogProps) {
  if (model === null) return null;
  return <EditModelForm model={model} onClose={onClose} onSaved={onSaved} />;
}

interface EditModelFormProps {
  model: Model;
  onClose: () => void;
  onSaved: (model: Model) => void;
}

// The dialog for one opening; mounted anew each time the page opens it.
function EditModelForm({ model, onClose, onSaved }: EditModelFormProps) {
  const [name, setName] = useState(model.name);
  const [description, setDescription] = useState(model.description ?? '');
  const [makerCategory, setMakerCategory] = useState(
    isKnownMakerCategory(model.maker_category) ? model.maker_category : 'other',
  );
  const [tagText, setTagText] = useState('');
  const [chips, setChips] = useState<Tag[]>([]);
  const [allTags, setAllTags] = useState<Tag[]>([]);
  const [tagsLoaded, setTagsLoaded] = useState(false);
  const [newCover, setNewCover] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [coverFailed, setCoverFailed] = useState(false);
  const tagInput = useRef<HTMLInputElement>(null);
  const mounted = useRef(true);

  useEffect(() => {
    mounted.current = true;
    let live = true;
    Promise.all([getModelTags(model.id), getTags()]).then(
      ([modelTags, libraryTags]) => {
        if (!live) return;
        setChips(modelTags.map((t) => ({ id: t.id, name: t.name })));
        setAllTags(libraryTags);
        setTagsLoaded(true);
      },
      () => {
        if (!live) return;
        setChips([]);
        setAllTags([]);
      },
    );
    return () => {
      live = false;
      mounted.current = false;
    };
  }, [model.id]);

  const coverPath = newCover ?? model.thumbnail_path;
  useEffect(() => setCoverFailed(false), [coverPath]);

  const commitTagText = () => {
    const next = addTagText(chips, allTags, tagText);
    if (next === null) return;
    setChips(next);
    setTagText('');
  };

  const onTagKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter' || event.key === ',') {
      event.preventDefault();
      commitTagText();
    } else if (event.key === 'Backspace' && tagText === '' && chips.length > 0) {
      event.preventDefault();
      setChips(chips.slice(0, -1));
    }
  };

  const pickCover = async () => {
    try {
      const picked = await openDialog({ multiple: false, filters: coverFilters });
      if (typeof picked === 'string' && picked !== '') setNewCover(picked);
    } catch (error) {
      console.error(error);
    }
  };

  const save = async () => {
    // Text still in the tag field counts as a chip, also when the press on
    // "Save" did not take the focus from the field.
    const finalChips = addTagText(chips, allTags, tagText) ?? chips;
    if (finalChips !== chips) {
      setChips(finalChips);
      setTagText('');
    }
    setSaving(true);
    try {
      const saved = await saveEditedModel(commands, {
        id: model.id,
        name,
        description,
        makerCategory,
        chips: finalChips,
        newCoverPath: newCover,
        tagsLoaded,
      });
      onSaved(saved);
      if (mounted.current) onClose();
    } catch (error) {
      console.error(error);
    } finally {
      if (mounted.current) setSaving(false);
    }
  };

  const suggested = suggestions(allTags, chips);

  const footer = (
    <>
      <Button variant="ghost" onClick={onClose}>
        Cancel
      </Button>
      <Button loading={saving} onClick={save}>
        Save
      </Button>
    </>
  );

  return (
    <Modal open onClose={onClose} title="Edit Model" footer={footer}>
      {/* The body scrolls so that the title bar and the buttons stay in a short window. */}
      <div className="-mx-5 -my-5 flex max-h-[calc(100vh-10rem)] flex-col gap-4 overflow-y-auto px-5 py-5">
        <div>
          <p className="mb-1 text-sm font-medium text-[#4b5563]">Cover Image</p>
          <button
            type="button"
            data-testid="edit-cover"
            onClick={pickCover}
            className="group relative flex aspect-[4/3] w-full items-center justify-center overflow-hidden rounded-xl border-2 border-dashed border-(--mw-border-sub) bg-(--mw-elevated) hover:border-(--mw-accent)/60"
          >
            {coverPath && !coverFailed ? (
              <>
                <img
                  src={assetUrl(coverPath)}
                  alt=""
                  onError={() => setCoverFailed(true)}
                  className="absolute inset-0 h-full w-full object-cover"
                />
                <span className="absolute inset-0 flex flex-col items-center justify-center gap-1 bg-black/50 text-sm text-white opacity-0 transition-opacity group-hover:opacity-100">
                  <ImagePlus size={22} />
                  Change image
                </span>
              </>
            ) : (
              <span className="flex flex-col items-center gap-1 text-sm text-(--mw-text-dim)">
                <ImagePlus size={22} />
                Click to set cover image
              </span>
            )}
          </button>
          {newCover && (
            <p className="mt-1 text-xs text-(--mw-accent)">✓ New image selected — will be saved on Save</p>
          )}
        </div>

        <Input label="Name" value={name} onChange={(e) => setName(e.target.value)} />

        <div className="flex flex-col gap-1">
          <label htmlFor="edit-description" className="text-sm font-medium text-[#4b5563]">
            Description
          </label>
          <textarea
            id="edit-description"
            rows={2}
            value={description}
            onChange={(e) => setDescription(e.target.value)}
            className="input-field resize-none"
          />
        </div>

        <div>
          <p className="mb-1 text-sm font-medium text-[#4b5563]">Category</p>
          <div className="flex flex-wrap gap-1.5">
            {makerCategories.map((c) => (
              <button
                key={c.value}
                type="button"
                aria-pressed={makerCategory === c.value}
                onClick={() => setMakerCategory(c.value)}
                className={joinClasses(
                  'rounded-lg px-2 py-1 text-xs',
                  makerCategory === c.value
                    ? 'bg-green-500 text-black'
                    : 'border border-(--mw-border-sub) bg-(--mw-elevated) text-(--mw-text-faint) hover:border-green-500',
                )}
              >
                {c.emoji} {c.label}
              </button>
            ))}
          </div>
        </div>

        <div>
          <p className="mb-1 text-sm font-medium text-[#4b5563]">Tags</p>
          <div
            data-testid="edit-tag-box"
            onClick={() => tagInput.current?.focus()}
            className="input-field flex min-h-[42px] cursor-text flex-wrap items-center gap-1.5"
          >
            {chips.map((chip) => (
              <span
                key={chip.id}
                data-testid="edit-tag-chip"
                className="flex items-center gap-1 rounded-md bg-green-500/20 px-1.5 py-0.5 text-xs text-green-500"
              >
                #{chip.name}
                <button
                  type="button"
                  aria-label={`Remove ${chip.name}`}
                  onClick={(e) => {
                    e.stopPropagation();
                    setChips(removeChip(chips, chip.id));
                  }}
                >
                  <X size={11} />
                </button>
              </span>
            ))}
            <input
              id="edit-tag-input"
              ref={tagInput}
              value={tagText}
              onChange={(e) => setTagText(e.target.value)}
              onKeyDown={onTagKey}
              onBlur={commitTagText}
              placeholder={chips.length === 0 ? 'Add tags… (Enter or comma)' : ''}
              className="min-w-[6rem] flex-1 bg-transparent outline-none"
            />
          </div>
          {allTags.length > 0 && (
            <div className="mt-1.5 flex flex-wrap gap-1">
              {suggested.map((tag) => (
                <button
                  key={tag.id}
                  type="button"
                  data-testid="edit-tag-suggestion"
                  onClick={() => setChips(addChip(chips, tag))}
                  className="rounded px-1.5 py-0.5 text-xs text-gray-500 hover:text-green-500"
                >
                  +#{tag.name}
                </button>
              ))}
            </div>
          )}
        </div>
      </div>
    </Modal>
  );
}
