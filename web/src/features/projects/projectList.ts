// Pure operations of the projects list: the name filter, the count texts,
// the list changes made by creations, renames and deletions, and the text
// of a failed command.

import type { Project } from '@/lib/native/types';

// The projects shown for `search`: all when it is empty, else those whose
// lower-cased name holds the lower-cased search as a plain substring. The
// search is not trimmed, so a leading blank must be in the name too.
export function filterProjects(projects: readonly Project[], search: string): Project[] {
  if (search === '') return [...projects];
  const needle = search.toLowerCase();
  return projects.filter((p) => p.name.toLowerCase().includes(needle));
}

// "1 project", else "{n} projects".
export function projectCountText(count: number): string {
  return count === 1 ? '1 project' : `${count} projects`;
}

// "1 model", else "{n} models"; an absent count is 0.
export function modelCountText(count: number | null | undefined): string {
  const n = count ?? 0;
  return n === 1 ? '1 model' : `${n} models`;
}

// `projects` with `created` at the front.
export function withCreated(projects: readonly Project[], created: Project): Project[] {
  return [created, ...projects];
}

// `projects` with the entry of `renamed.id` replaced by `renamed`, in place.
export function withRenamed(projects: readonly Project[], renamed: Project): Project[] {
  return projects.map((p) => (p.id === renamed.id ? renamed : p));
}

// `projects` without the project `id`.
export function withoutProject(projects: readonly Project[], id: string): Project[] {
  return projects.filter((p) => p.id !== id);
}
