import { addTagText, commitTagText, normalizeTagName, removeChip, suggestions } from './tagChips';
import type { Tag } from '@/lib/native/types';

describe('normalizeTagName', () => {
  it.each([
    ['  Big \t  Gear  ', 'big-gear'],
    ['  My  Tag ', 'my-tag'],
    ['PLA', 'pla'],
    ['a\tb\nc', 'a-b-c'],
    ['   ', ''],
    ['', ''],
    ['a,b', 'a,b'],
    ['already-done', 'already-done'],
    ['Ünïcode  Wörds', 'ünïcode-wörds'],
    ['a \u00a0 b', 'a-b'],
  ])('%j becomes %j', (text, name) => {
    expect(normalizeTagName(text)).toBe(name);
  });
});

describe('adding chips', () => {
  const all: Tag[] = [
    { id: 't1', name: 'big-gear' },
    { id: 't2', name: 'pla' },
  ];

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
    expect(
      removeChip(
        [
          { id: 'a', name: 'a' },
          { id: 'b', name: 'b' },
        ],
        'a',
      ),
    ).toEqual([{ id: 'b', name: 'b' }]);
  });
});

describe('suggestions', () => {
  it('with 15 tags and 3 chosen shows the first 10 of the other 12', () => {
    const all: Tag[] = Array.from({ length: 15 }, (_, i) => ({
      id: `t${i}`,
      name: `tag-${String(i).padStart(2, '0')}`,
    }));
    const chips = [all[1], all[4], all[9]];
    const shown = suggestions(all, chips).map((t) => t.id);
    expect(shown).toEqual(['t0', 't2', 't3', 't5', 't6', 't7', 't8', 't10', 't11', 't12']);
  });
});

describe('commitTagText', () => {
  const names = (chips: readonly Tag[]) => chips.map((c) => c.name);

  it('appends a new tag and ignores an empty or repeated one, emptying the field each time', () => {
    const once = commitTagText([], '  My  Tag ');
    expect(once).toEqual({ chips: [{ id: '__new__my-tag', name: 'my-tag' }], text: '' });
    expect(commitTagText(once.chips, 'my tag')).toEqual({ chips: once.chips, text: '' });
    expect(commitTagText(once.chips, 'my tag').chips).toBe(once.chips);
    expect(commitTagText(once.chips, '   ')).toEqual({ chips: once.chips, text: '' });
    expect(names(commitTagText(once.chips, 'Second').chips)).toEqual(['my-tag', 'second']);
  });

  it('adds no tag beyond maxChips', () => {
    const full = Array.from({ length: 50 }, (_, i): Tag => ({ id: `__new__t${i}`, name: `t${i}` }));
    expect(commitTagText(full.slice(0, 49), 'last', { maxChips: 50 }).chips).toHaveLength(50);
    expect(commitTagText(full, 'one-more', { maxChips: 50 })).toEqual({ chips: full, text: '' });
  });

  it('with keepBlankText blank text stays in the field; known names take the tag', () => {
    const rules = { knownTags: [{ id: 't1', name: 'gear' }], keepBlankText: true };
    expect(commitTagText([], '  ', rules)).toEqual({ chips: [], text: '  ' });
    expect(commitTagText([], ' Gear', rules)).toEqual({ chips: [{ id: 't1', name: 'gear' }], text: '' });
  });
});
