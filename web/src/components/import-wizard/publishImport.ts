// Publish: the commands that bring the pending files into the vault, strictly
// one after the other — the project (unless the wizard is bound to one), each
// file or archive in list order, the cover on the first model, then the tags.
// A failing command stops the run; its error passes through unchanged, with
// the step it stopped at (the file that failed). What earlier commands stored
// stays stored. Tag failures are skipped silently.

import type { Model, Project, Tag } from '@/lib/native/types';
import { fileNameOf, type PendingFile } from './pendingFiles';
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

/** A publish that stopped: what it was doing (`subject`) and the command's error (`reason`), unchanged. */
export class PublishFailure extends Error {
  constructor(
    readonly subject: string,
    readonly reason: unknown,
  ) {
    super(subject);
    this.name = 'PublishFailure';
  }
}

// Runs `step`; its failure becomes a PublishFailure about `subject`.
async function step<T>(subject: string, run: () => Promise<T>): Promise<T> {
  try {
    return await run();
  } catch (reason) {
    throw new PublishFailure(subject, reason);
  }
}

/**
 * Runs one publish and resolves with the models it produced, in list order
 * (an archive's models in the order it answered them). Rejects with a
 * PublishFailure naming the first failing step (the project, a file by its
 * name, the cover picture) and carrying its command's error; tag failures
 * never reject.
 */
export async function publishImport(commands: PublishCommands, input: PublishInput): Promise<Model[]> {
  let projectId = input.projectId;
  if (projectId === undefined) {
    const projectName = projectNameFor(input.nameText, input.files);
    projectId = (await step(`Couldn't create the project "${projectName}"`, () => commands.createProject(projectName)))
      .id;
  }
  const into = projectId;

  const models: Model[] = [];
  for (const file of input.files) {
    const subject = `Couldn't import "${file.name}"`;
    if (file.ext === 'zip') {
      models.push(...(await step(subject, () => commands.extractZipToProject(into, file.path))));
    } else {
      const name = file.displayName === '' ? null : file.displayName;
      models.push(await step(subject, () => commands.importFileToProject(into, file.path, name, input.makerCategory)));
    }
  }

  const first = models[0];
  if (input.coverPath !== null && first !== undefined) {
    const coverPath = input.coverPath;
    const stored = await step(`Couldn't add the cover picture "${fileNameOf(coverPath)}"`, () =>
      commands.importCoverImage(first.id, coverPath),
    );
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
