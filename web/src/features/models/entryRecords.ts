// What one group's card or row is handed: in the grid a project's card
// carries the project's name; the viewer action is offered only for a solo
// 3D model when a viewer was found.

import type { Model } from '@/lib/native/types';
import type { ModelGroup } from './groupByProject';
import { isThreeDExtension } from '@/lib/models/fileKinds';

// The record a grid card shows for `group`.
export function cardRecord(group: ModelGroup, projectNames: ReadonlyMap<string, string>): Model {
  if (group.projectId !== null && projectNames.has(group.projectId)) {
    return { ...group.model, name: projectNames.get(group.projectId) as string };
  }
  return group.model;
}

// Whether a grid card of `group` offers "Open in Fennick Viewer".
export function cardOffersViewer(group: ModelGroup, record: Model, viewerAvailable: boolean): boolean {
  return viewerAvailable && group.projectId === null && isThreeDExtension(record.extension);
}

// Whether the detail panel offers the viewer for the selected model.
export function panelOffersViewer(model: Model, viewerAvailable: boolean): boolean {
  return viewerAvailable && isThreeDExtension(model.extension);
}

export interface CardProject {
  id: string;
  name: string;
}

// The project that a grid card's "Edit" and "Delete" act on: the card's own
// project (by the name that the card shows), or none for a solo model.
export function projectOfCard(record: Model): CardProject | null {
  return record.project_id === null ? null : { id: record.project_id, name: record.name };
}

// The confirmation text of a delete.
export function deletePrompt(record: Model): string {
  return `Delete "${record.name}"? This cannot be undone.`;
}
