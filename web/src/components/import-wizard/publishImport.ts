// Publish: the commands that bring the pending files into the vault, strictly
// one after the other — the project (unless the wizard is bound to one), each
// file or archive in list order, the cover on the first model, then the tags.
// A failing command stops the run and its error passes through; what earlier
// commands stored stays stored. Tag failures are skipped silently.

import type { Model, Project, Tag } from '@/lib/native/types';
import type { PendingFile } from './pendingFiles';
import { projectNameFor } from './wizardFields';

// The commands a publish sends (the command client's functions).
export interface PublishCommands {
  createProject(name: string): Promise<Project>;
  importFileToProject(projectId: string, filePath: string, name: string | null, makerCategory: string): Promise<Model>;
  extractZipToProject(projectId: string, zipPath: string): Promise<Model[]>;
  importCoverImage(modelId: string, imagePath: string): Promise<string>;
  createTag(name: string): Promise<Tag>;
  addTagToModel(modelId: string, tagId: string): Promise<unknown>;
}

export interface PublishInput {
  files: readonly PendingFile[];
  /** The project the wizard is bound to; without it a project is created. */
  projectId?: string | undefined;
  nameText: string;
  makerCategory: string;
  coverPath: string | null;
  tags: readonly string[];
}

/**
 * Runs one publish and resolves with the models it produced, in list order
 * (an archive's models in the order it answered them). Rejects with the
 * first failing command's error; tag failures never reject.
 */
export async function publishImport(commands: PublishCommands, input: PublishInput): Promise<Model[]> {
  const projectId =
    input.projectId !== undefined
      ? input.projectId
      : (await commands.createProject(projectNameFor(input.nameText, input.files))).id;

  const models: Model[] = [];
  for (const file of input.files) {
    if (file.ext === 'zip') {
      models.push(...(await commands.extractZipToProject(projectId, file.path)));
    } else {
      const name = file.displayName === '' ? null : file.displayName;
      models.push(await commands.importFileToProject(projectId, file.path, name, input.makerCategory));
    }
  }

  const first = models[0];
  if (input.coverPath !== null && first !== undefined) {
    const stored = await commands.importCoverImage(first.id, input.coverPath);
    models[0] = { ...first, thumbnail_path: stored };
  }

  for (const model of models) {
    for (const tag of input.tags) {
      try {
        const created = await commands.createTag(tag);
        await commands.addTagToModel(model.id, created.id);
      } catch {
        // A tag that cannot be made or linked does not fail the publish.
      }
    }
  }
  return models;
}
