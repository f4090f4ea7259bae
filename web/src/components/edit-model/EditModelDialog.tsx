// The dialog in which the user edits one model: cover picture, name,
// description, maker category and tags. Its fields are set anew at each
// opening; "Save" stores them in a fixed order (see saveEditedModel) and
// hands the saved record back. A failed step is reported with a notice naming
// it, and the dialog stays open as typed.

import { useEffect, useRef, useState } from 'react';
import { ImagePlus } from 'lucide-react';
import type { Model, Tag } from '@/lib/native/types';
import {
  addTagToModel,
  createTag,
  getModelTags,
  getTags,
  importCoverImage,
  setModelTags,
  updateModel,
} from '@/lib/native/commands';
import { openDialog } from '@/lib/native/shell';
import { assetUrl } from '@/lib/format/assetUrl';
import { coverExtensions } from '@/lib/models/fileKinds';
import { Modal } from '@/components/Modal';
import { Input } from '@/components/Input';
import { Button } from '@/components/Button';
import { isKnownMakerCategory } from '@/components/model-card/makerCategories';
import { TagBox } from '@/components/tag-box/TagBox';
import { commitTagText, type TagEntryRules } from '@/components/tag-box/tagChips';
import { CategoryPicker } from '@/components/category-picker/CategoryPicker';
import { useReportFailure } from '@/components/failure-notice/failureReport';
import { saveEditedModel, withStepSubjects, type EditModelCommands } from './saveEditedModel';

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
  const [chips, setChips] = useState<readonly Tag[]>([]);
  const [allTags, setAllTags] = useState<Tag[]>([]);
  const [tagsLoaded, setTagsLoaded] = useState(false);
  const [newCover, setNewCover] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [coverFailed, setCoverFailed] = useState(false);
  const mounted = useRef(true);
  const reportFailure = useReportFailure();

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

  // Typed names of existing tags become those tags; blank text stays in the field.
  const tagRules: TagEntryRules = { knownTags: allTags, keepBlankText: true };

  const pickCover = async () => {
    try {
      const picked = await openDialog({ multiple: false, filters: coverFilters });
      if (typeof picked === 'string' && picked !== '') setNewCover(picked);
    } catch (error) {
      reportFailure("Couldn't open the file picker", error);
    }
  };

  const save = async () => {
    // Text still in the tag field counts as a chip, also when the press on
    // "Save" did not take the focus from the field.
    const { chips: finalChips, text: finalText } = commitTagText(chips, tagText, tagRules);
    setChips(finalChips);
    setTagText(finalText);
    setSaving(true);
    const steps = withStepSubjects(commands, model.name);
    try {
      const saved = await saveEditedModel(steps.commands, {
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
      reportFailure(steps.subject(), error);
    } finally {
      if (mounted.current) setSaving(false);
    }
  };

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
          <p className="mb-1 text-sm font-medium text-body">Cover Image</p>
          <button
            type="button"
            data-testid="edit-cover"
            onClick={pickCover}
            className="group relative flex aspect-[4/3] w-full items-center justify-center overflow-hidden rounded-xl border-2 border-dashed border-line-strong bg-elevated hover:border-accent/60"
          >
            {coverPath && !coverFailed ? (
              <>
                <img
                  src={assetUrl(coverPath)}
                  alt=""
                  onError={() => setCoverFailed(true)}
                  className="absolute inset-0 h-full w-full object-cover"
                />
                <span className="absolute inset-0 flex flex-col items-center justify-center gap-1 bg-overlay/50 text-sm text-on-fill opacity-0 transition-opacity group-hover:opacity-100">
                  <ImagePlus size={22} />
                  Change image
                </span>
              </>
            ) : (
              <span className="flex flex-col items-center gap-1 text-sm text-ink-dim">
                <ImagePlus size={22} />
                Click to set cover image
              </span>
            )}
          </button>
          {newCover && <p className="mt-1 text-xs text-accent">✓ New image selected — will be saved on Save</p>}
        </div>

        <Input label="Name" value={name} onChange={(e) => setName(e.target.value)} />

        <div className="flex flex-col gap-1">
          <label htmlFor="edit-description" className="text-sm font-medium text-body">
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
          <p className="mb-1 text-sm font-medium text-body">Category</p>
          <CategoryPicker value={makerCategory} onChange={setMakerCategory} showEmoji tone="green" />
        </div>

        <div>
          <p className="mb-1 text-sm font-medium text-body">Tags</p>
          <TagBox
            testIdPrefix="edit"
            inputId="edit-tag-input"
            placeholder="Add tags… (Enter or comma)"
            chipPrefix="#"
            tone="green"
            {...tagRules}
            chips={chips}
            text={tagText}
            onTextChange={setTagText}
            onChipsChange={setChips}
          />
        </div>
      </div>
    </Modal>
  );
}
