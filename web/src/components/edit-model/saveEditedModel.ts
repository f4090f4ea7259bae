// The save of the Edit Model dialog: four commands strictly one after the
// other — the fields, the tags that do not exist yet, the model's tag list,
// then the new cover. A failing step stops the save; what earlier steps
// stored stays stored.
//
// When the model's tags could not be read at opening, the dialog never saw
// the stored list, so it must not replace it: the chosen chips are then
// added one by one instead.

import type { Model, Tag } from '@/lib/native/types';
import { isNewChip } from '@/components/tag-box/tagChips';

// The commands the save sends (the command client's functions).
export interface EditModelCommands {
  updateModel(id: string, name: string, description: string | null, makerCategory: string | null): Promise<Model>;
  createTag(name: string): Promise<Tag>;
  setModelTags(modelId: string, tagIds: string[]): Promise<null | void>;
  addTagToModel(modelId: string, tagId: string): Promise<null | void>;
  importCoverImage(modelId: string, imagePath: string): Promise<string>;
}

export interface EditedFields {
  id: string;
  name: string;
  description: string;
  makerCategory: string;
  chips: readonly Tag[];
  newCoverPath: string | null;
  // False when the model's tags could not be read at opening; the stored
  // tags then stay and the chips are added to them.
  tagsLoaded: boolean;
}

// Stores `fields` and resolves with the saved record, carrying `tags` when
// the whole tag list is known (it was read at opening and then written).
// Rejects with the failing command's error.
export async function saveEditedModel(commands: EditModelCommands, fields: EditedFields): Promise<Model> {
  const updated = await commands.updateModel(fields.id, fields.name, fields.description, fields.makerCategory);
  const chosen: Tag[] = [];
  for (const chip of fields.chips) {
    const id = isNewChip(chip) ? (await commands.createTag(chip.name)).id : chip.id;
    chosen.push({ id, name: chip.name });
  }
  let tags: Tag[] | undefined;
  if (fields.tagsLoaded) {
    await commands.setModelTags(
      fields.id,
      chosen.map((t) => t.id),
    );
    tags = chosen;
  } else {
    // The stored list is unknown: add to it, and leave the page's copy
    // without a tag list rather than show only the added part.
    for (const t of chosen) await commands.addTagToModel(fields.id, t.id);
  }
  let saved: Model = { ...updated };
  if (fields.newCoverPath !== null) {
    const thumbnail = await commands.importCoverImage(fields.id, fields.newCoverPath);
    saved = { ...saved, thumbnail_path: thumbnail };
  }
  return tags ? { ...saved, tags } : saved;
}

/**
 * The same commands, each noting as it starts what the save is doing, so
 * that a failure can say which step failed: `subject()` is the words for the
 * step that ran last ("Couldn't save the tags").
 */
export function withStepSubjects(
  commands: EditModelCommands,
  modelName: string,
): { commands: EditModelCommands; subject: () => string } {
  const fields = `Couldn't save the changes to "${modelName}"`;
  let subject = fields;
  const tracked: EditModelCommands = {
    updateModel(...args) {
      subject = fields;
      return commands.updateModel(...args);
    },
    createTag(name) {
      subject = `Couldn't create the tag "${name}"`;
      return commands.createTag(name);
    },
    setModelTags(...args) {
      subject = "Couldn't save the tags";
      return commands.setModelTags(...args);
    },
    addTagToModel(...args) {
      subject = "Couldn't save the tags";
      return commands.addTagToModel(...args);
    },
    importCoverImage(...args) {
      subject = "Couldn't save the cover picture";
      return commands.importCoverImage(...args);
    },
  };
  return { commands: tracked, subject: () => subject };
}
