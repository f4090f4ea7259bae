import { saveEditedModel, type EditModelCommands, type EditedFields } from './saveEditedModel';
import type { Model } from '@/lib/native/types';
import { makeModel } from '@/components/model-card/testModels';

// A fake command set that records the order of calls and can fail one step.
function fakeCommands(failAt?: string) {
  const calls: string[] = [];
  const step = <T,>(name: string, value: T): Promise<T> => {
    calls.push(name);
    return name.startsWith(failAt ?? '\0') ? Promise.reject('boom') : Promise.resolve(value);
  };
  const commands: EditModelCommands = {
    updateModel: (id, name, description, makerCategory) =>
      step(`update:${id}:${name}:${description}:${makerCategory}`, makeModel({ id, name, description, maker_category: makerCategory ?? 'other' }) as Model),
    createTag: (name) => step(`create:${name}`, { id: `id-${name}`, name }),
    setModelTags: (modelId, tagIds) => step(`set:${modelId}:${tagIds.join(',')}`, null),
    importCoverImage: (modelId, imagePath) => step(`cover:${modelId}:${imagePath}`, `/vault/images/${modelId}.png`),
  };
  return { calls, commands };
}

const fields = (over: Partial<EditedFields> = {}): EditedFields => ({
  id: 'm1',
  name: 'Gear',
  description: '',
  makerCategory: 'tool',
  chips: [{ id: 't1', name: 'pla' }, { id: '__new__big-gear', name: 'big-gear' }, { id: '__new__resin', name: 'resin' }],
  newCoverPath: '/home/u/cover.jpg',
  tagsLoaded: true,
  ...over,
});

describe('saveEditedModel', () => {
  it('sends fields, new tags in chip order, the tag list, then the cover', async () => {
    const { calls, commands } = fakeCommands();
    const saved = await saveEditedModel(commands, fields());
    expect(calls).toEqual([
      'update:m1:Gear::tool',
      'create:big-gear',
      'create:resin',
      'set:m1:t1,id-big-gear,id-resin',
      'cover:m1:/home/u/cover.jpg',
    ]);
    expect(saved.thumbnail_path).toBe('/vault/images/m1.png');
    expect(saved.tags).toEqual([{ id: 't1', name: 'pla' }, { id: 'id-big-gear', name: 'big-gear' }, { id: 'id-resin', name: 'resin' }]);
  });

  it('sends an empty name and description as they are, and no chips as an empty list', async () => {
    const { calls, commands } = fakeCommands();
    const saved = await saveEditedModel(commands, fields({ name: '', chips: [], newCoverPath: null }));
    expect(calls).toEqual(['update:m1:::tool', 'set:m1:']);
    expect(saved.tags).toEqual([]);
  });

  it.each([
    ['update', ['update:m1:Gear::tool']],
    ['create:resin', ['update:m1:Gear::tool', 'create:big-gear', 'create:resin']],
    ['set', ['update:m1:Gear::tool', 'create:big-gear', 'create:resin', 'set:m1:t1,id-big-gear,id-resin']],
  ])('stops at a failing %s step', async (failAt, expected) => {
    const { calls, commands } = fakeCommands(failAt);
    await expect(saveEditedModel(commands, fields())).rejects.toBe('boom');
    expect(calls).toEqual(expected);
  });

  it('after a failed tag read keeps the stored tags unless chips were chosen', async () => {
    const untouched = fakeCommands();
    const saved = await saveEditedModel(untouched.commands, fields({ chips: [], tagsLoaded: false, newCoverPath: null }));
    expect(untouched.calls).toEqual(['update:m1:Gear::tool']);
    expect(saved.tags).toBeUndefined();

    const chosen = fakeCommands();
    await saveEditedModel(chosen.commands, fields({ chips: [{ id: 't1', name: 'pla' }], tagsLoaded: false, newCoverPath: null }));
    expect(chosen.calls).toEqual(['update:m1:Gear::tool', 'set:m1:t1']);
  });
});
