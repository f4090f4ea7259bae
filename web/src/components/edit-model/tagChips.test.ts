import { addTagText, normalizeTagName, removeChip, suggestions } from './tagChips';
import type { Tag } from '@/lib/native/types';

describe('normalizeTagName', () => {
  it.each([
    ['  Big \t  Gear  ', 'big-gear'],
    ['PLA', 'pla'],
    ['   ', ''],
    ['a,b', 'a,b'],
  ])('%j becomes %j', (text, name) => {
    expect(normalizeTagName(text)).toBe(name);
  });
});

describe('adding chips', () => {
  const all: Tag[] = [{ id: 't1', name: 'big-gear' }, { id: 't2', name: 'pla' }];

  it('an existing name adds that tag once', () => {
    const once = addTagText([], all, ' Big Gear ');
    expect(once).toEqual([{ id: 't1', name: 'big-gear' }]);
    expect(addTagText(once ?? [], all, 'big-gear')).toEqual(once);
  });

  it('a new name gets a temporary id, and the same new name twice gives one chip', () => {
    const once = addTagText([], all, 'Resin');
    expect(once).toEqual([{ id: '__new__resin', name: 'resin' }]);
    expect(addTagText(once ?? [], all, ' resin')).toEqual(once);
  });

  it('blank text adds nothing and reports it', () => {
    expect(addTagText([], all, '  ')).toBeNull();
  });

  it('matches existing names exactly after normalising', () => {
    expect(addTagText([], [{ id: 'x', name: 'Caps' }], 'Caps')).toEqual([{ id: '__new__caps', name: 'caps' }]);
  });

  it('removeChip removes by id', () => {
    expect(removeChip([{ id: 'a', name: 'a' }, { id: 'b', name: 'b' }], 'a')).toEqual([{ id: 'b', name: 'b' }]);
  });
});

describe('suggestions', () => {
  it('with 15 tags and 3 chosen shows the first 10 of the other 12', () => {
    const all: Tag[] = Array.from({ length: 15 }, (_, i) => ({ id: `t${i}`, name: `tag-${String(i).padStart(2, '0')}` }));
    const chips = [all[1], all[4], all[9]];
    const shown = suggestions(all, chips).map((t) => t.id);
    expect(shown).toEqual(['t0', 't2', 't3', 't5', 't6', 't7', 't8', 't10', 't11', 't12']);
  });
});
