// One asynchronous function per native command that the page uses. Each sends
// one object of arguments with camelCase keys, absent optional values as null
// (never left out), and resolves with the parsed answer or rejects with the
// command's error text unchanged. Nothing here retries, caches or logs.

import { invoke } from './bridge';
import type { Model, ModelFilter, Project, Tag } from './types';

const orNull = <T>(value: T | null | undefined): T | null => value ?? null;

export function initializeVault(): Promise<null> {
  return invoke('initialize_vault', {});
}

export function getVaultPath(): Promise<string> {
  return invoke('get_vault_path', {});
}

export function getModels(filter?: ModelFilter | null): Promise<Model[]> {
  return invoke('get_models', {
    category: orNull(filter?.category),
    extension: orNull(filter?.extension),
    projectId: orNull(filter?.project_id),
    tagId: orNull(filter?.tag_id),
    search: orNull(filter?.search),
    makerCategory: orNull(filter?.maker_category),
  });
}

export function updateModel(
  id: string,
  name: string,
  description?: string | null,
  makerCategory?: string | null,
): Promise<Model> {
  return invoke('update_model', {
    id,
    name,
    description: orNull(description),
    makerCategory: orNull(makerCategory),
  });
}

export function deleteModel(id: string): Promise<null> {
  return invoke('delete_model', { id });
}

/** Imports one file into a project; the description is always left empty. */
export function importFileToProject(
  projectId: string,
  filePath: string,
  name?: string | null,
  makerCategory?: string | null,
): Promise<Model> {
  return invoke('import_file_to_project', {
    projectId,
    filePath,
    name: orNull(name),
    description: null,
    makerCategory: orNull(makerCategory),
  });
}

export function extractZipToProject(projectId: string, zipPath: string): Promise<Model[]> {
  return invoke('extract_zip_to_project', { projectId, zipPath });
}

export function createProject(name: string): Promise<Project> {
  return invoke('create_project', { name });
}

export function getProjects(): Promise<Project[]> {
  return invoke('get_projects', {});
}

export function getProject(id: string): Promise<Project> {
  return invoke('get_project', { id });
}

export function updateProject(id: string, name: string): Promise<Project> {
  return invoke('update_project', { id, name });
}

export function deleteProject(id: string): Promise<null> {
  return invoke('delete_project', { id });
}

export function getProjectModels(projectId: string): Promise<Model[]> {
  return invoke('get_project_models', { projectId });
}

export function getProjectNotes(projectId: string): Promise<string> {
  return invoke('get_project_notes', { projectId });
}

export function setProjectNotes(projectId: string, notes: string): Promise<null> {
  return invoke('set_project_notes', { projectId, notes });
}

export function openProjectFolder(projectId: string): Promise<null> {
  return invoke('open_project_folder', { projectId });
}

export function getTags(): Promise<Tag[]> {
  return invoke('get_tags', {});
}

export function createTag(name: string): Promise<Tag> {
  return invoke('create_tag', { name });
}

export function getModelTags(modelId: string): Promise<Tag[]> {
  return invoke('get_model_tags', { modelId });
}

/** Replaces the model's tags with exactly `tagIds`. */
export function setModelTags(modelId: string, tagIds: string[]): Promise<null> {
  return invoke('set_model_tags', { modelId, tagIds });
}

export function addTagToModel(modelId: string, tagId: string): Promise<null> {
  return invoke('add_tag_to_model', { modelId, tagId });
}

/** `base64Data` as the caller gives it, e.g. a PNG data URL. Resolves with the stored path. */
export function saveThumbnail(modelId: string, base64Data: string): Promise<string> {
  return invoke('save_thumbnail', { modelId, base64Data });
}

/** Resolves with the stored cover's path. */
export function importCoverImage(modelId: string, imagePath: string): Promise<string> {
  return invoke('import_cover_image', { modelId, imagePath });
}

/** Resolves with the viewer application's path, or null when none is installed. */
export function findViewer(): Promise<string | null> {
  return invoke('find_viewer', {});
}

export function openInViewer(filePath: string): Promise<null> {
  return invoke('open_in_viewer', { filePath });
}

export function openInExplorer(path: string): Promise<null> {
  return invoke('open_in_explorer', { path });
}

export function fetchText(url: string): Promise<string> {
  return invoke('fetch_text', { url });
}
