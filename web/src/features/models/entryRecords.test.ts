import { cardOffersViewer, cardRecord, deletePrompt, panelOffersViewer, projectOfCard } from './entryRecords';
import type { ModelGroup } from './groupByProject';
import { makeModel } from '@/testing/models';

describe('entry records', () => {
  const names = new Map([['P', 'Castle set']]);
  const projectGroup: ModelGroup = {
    model: makeModel({ id: 'a', name: 'tower', project_id: 'P' }),
    count: 3,
    projectId: 'P',
  };
  const unknownProject: ModelGroup = {
    model: makeModel({ id: 'b', name: 'gate', project_id: 'Z' }),
    count: 1,
    projectId: 'Z',
  };
  const solo: ModelGroup = {
    model: makeModel({ id: 'c', name: 'bracket', extension: 'STL' }),
    count: 1,
    projectId: null,
  };

  it('a project card carries the project name; others keep their own', () => {
    expect(cardRecord(projectGroup, names)).toEqual({ ...projectGroup.model, name: 'Castle set' });
    expect(cardRecord(unknownProject, names)).toBe(unknownProject.model);
    expect(cardRecord(solo, names)).toBe(solo.model);
  });

  it('the delete prompt names the record it is given', () => {
    expect(deletePrompt(cardRecord(projectGroup, names))).toBe('Delete "Castle set"? This cannot be undone.');
  });

  it("a project's card edits and deletes its project, under the name it shows; a solo card its model", () => {
    expect(projectOfCard(cardRecord(projectGroup, names))).toEqual({ id: 'P', name: 'Castle set' });
    expect(projectOfCard(cardRecord(unknownProject, names))).toEqual({ id: 'Z', name: 'gate' });
    expect(projectOfCard(cardRecord(solo, names))).toBeNull();
  });

  it.each([
    ['solo 3D with a viewer', solo, true, true],
    ['solo 3D without a viewer', solo, false, false],
    ['a project card', projectGroup, true, false],
    ['solo svg', { ...solo, model: makeModel({ extension: 'svg' }) }, true, false],
  ] as const)('card viewer action: %s', (_name, group, viewer, offered) => {
    expect(cardOffersViewer(group, group.model, viewer)).toBe(offered);
  });

  it('the panel offers the viewer for any 3D model, in a project or not', () => {
    expect(panelOffersViewer(projectGroup.model, true)).toBe(true);
    expect(panelOffersViewer(projectGroup.model, false)).toBe(false);
    expect(panelOffersViewer(makeModel({ extension: 'dxf' }), true)).toBe(false);
  });
});
