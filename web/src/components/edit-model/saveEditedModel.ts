// The save of the Edit Model dialog: four commands strictly one after the
// other — the fields, the tags that do not exist yet, the model's tag list,
// then the new cover. A failing step stops the save; what earlier steps
// stored stays stored.

import type { Model, Tag } from '@/lib/native/types';
import { isNewChip } from './tagChips';

// The commands the save sends (the command client's functions).
export interface EditModelCommands {
  updateModel(id: string, name: string, description: string | null, makerCategory: string | null): Promise<Model>;
  createTag(name: string): Promise<Tag>;
  setModelTags(modelId: string, tagIds: string[]): Promise<null | void>;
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
  // tags are then replaced only when the user chose chips.
  tagsLoaded: boolean;
}

// Stores `fields` and resolves with the saved record, carrying `tags` when
// the tag list was written. Rejects with the failing command's error.
export async function saveEditedModel(commands: EditModelCommands, fields: EditedFields): Promise<Model> {
  const updated = await commands.updateModel(fields.id, fields.name, fields.description, fields.makerCategory);
  let tags: Tag[] | undefined;
  if (fields.tagsLoaded || fields.chips.length > 0) {
    tags = [];
    for (const chip of fields.chips) {
      const id = isNewChip(chip) ? (await commands.createTag(chip.name)).id : chip.id;
      tags.push({ id, name: chip.name });
    }
    await commands.setModelTags(fields.id, tags.map((t) => t.id));
  }
  let saved: Model = { ...updated };
  if (fields.newCoverPath !== null) {
    const thumbnail = await commands.importCoverImage(fields.id, fields.newCoverPath);
    saved = { ...saved, thumbnail_path: thumbnail };
  }
  return tags ? { ...saved, tags } : saved;
}
