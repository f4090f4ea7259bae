// Gathers the models of one project into one entry of the library page.
// Groups keep the order in which their first model appears; each group is
// represented by its first model that has a thumbnail, else its first model.

import type { Model } from '@/lib/native/types';

export interface ModelGroup {
  model: Model;
  count: number;
  projectId: string | null;
}

function groupKey(model: Model): string {
  return model.project_id ?? `__solo__${model.id}`;
}

export function groupByProject(models: readonly Model[]): ModelGroup[] {
  const byKey = new Map<string, Model[]>();
  for (const model of models) {
    const key = groupKey(model);
    const members = byKey.get(key);
    if (members) members.push(model);
    else byKey.set(key, [model]);
  }
  const groups: ModelGroup[] = [];
  for (const members of byKey.values()) {
    const first = members[0];
    groups.push({
      model: members.find((m) => !!m.thumbnail_path) ?? first,
      count: members.length,
      projectId: first.project_id ?? null,
    });
  }
  return groups;
}
