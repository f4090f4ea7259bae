import { saveEditedModel, type EditModelCommands, type EditedFields } from './saveEditedModel';
import type { Model } from '@/lib/native/types';
import { makeModel } from '@/testing/models';

// A fake command set that records the order of calls and can fail one step.
function fakeCommands(failAt?: string) {
  const calls: string[] = [];
  const step = <T>(name: string, value: T): Promise<T> => {
    calls.push(name);
    return name.startsWith(failAt ?? '\0') ? Promise.reject('boom') : Promise.resolve(value);
  };
  const commands: EditModelCommands = {
    updateModel: (id, name, description, makerCategory) =>
      step(
        `update:${id}:${name}:${description}:${makerCategory}`,
        makeModel({ id, name, description, maker_category: makerCategory ?? 'other' }) as Model,
      ),
    createTag: (name) => step(`create:${name}`, { id: `id-${name}`, name }),
    setModelTags: (modelId, tagIds) => step(`set:${modelId}:${tagIds.join(',')}`, null),
    addTagToModel: (modelId, tagId) => step(`add:${modelId}:${tagId}`, null),
    importCoverImage: (modelId, imagePath) => step(`cover:${modelId}:${imagePath}`, `/vault/images/${modelId}.png`),
  };
  return { calls, commands };
}

const fields = (over: Partial<EditedFields> = {}): EditedFields => ({
  id: 'm1',
  name: 'Gear',
  description: '',
  makerCategory: 'tool',
  chips: [
    { id: 't1', name: 'pla' },
    { id: '__new__big-gear', name: 'big-gear' },
    { id: '__new__resin', name: 'resin' },
  ],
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
    expect(saved.tags).toEqual([
      { id: 't1', name: 'pla' },
      { id: 'id-big-gear', name: 'big-gear' },
      { id: 'id-resin', name: 'resin' },
    ]);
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

  // After a failed tag read the stored list is unknown: it is never replaced,
  // and the chosen chips are added to it one by one.
  const afterFailedRead: Array<{ name: string; chips: EditedFields['chips']; calls: string[] }> = [
    { name: 'no chips', chips: [], calls: ['update:m1:Gear::tool'] },
    { name: 'an existing tag', chips: [{ id: 't1', name: 'pla' }], calls: ['update:m1:Gear::tool', 'add:m1:t1'] },
    {
      name: 'existing and new tags',
      chips: [
        { id: 't1', name: 'pla' },
        { id: '__new__resin', name: 'resin' },
        { id: 't2', name: 'gear' },
      ],
      calls: ['update:m1:Gear::tool', 'create:resin', 'add:m1:t1', 'add:m1:id-resin', 'add:m1:t2'],
    },
  ];
  it.each(afterFailedRead)(
    'after a failed tag read adds $name without replacing the stored tags',
    async ({ chips, calls }) => {
      const run = fakeCommands();
      const saved = await saveEditedModel(run.commands, fields({ chips, tagsLoaded: false, newCoverPath: null }));
      expect(run.calls).toEqual(calls);
      expect(saved.tags).toBeUndefined();
    },
  );

  it('after a failed tag read stops at a failing add, keeping the tags added before it', async () => {
    const run = fakeCommands('add:m1:id-resin');
    const chips = [
      { id: 't1', name: 'pla' },
      { id: '__new__resin', name: 'resin' },
      { id: 't2', name: 'gear' },
    ];
    await expect(saveEditedModel(run.commands, fields({ chips, tagsLoaded: false }))).rejects.toBe('boom');
    expect(run.calls).toEqual(['update:m1:Gear::tool', 'create:resin', 'add:m1:t1', 'add:m1:id-resin']);
  });
});
