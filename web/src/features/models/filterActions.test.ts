import {
  categoryEntries,
  chooseCategory,
  formatEntries,
  isCurrentCategory,
  isCurrentFormat,
  toggleFormat,
} from './filterActions';

const entry = (type: '3d' | 'laser', label: string) => {
  const found = categoryEntries(type).find((e) => e.label === label);
  if (!found) throw new Error(`no entry ${label}`);
  return found;
};

describe('filter actions', () => {
  it.each([
    ['3d', 'Tools', 'replacement'],
    ['3d', 'Household', 'tool'],
    ['3d', 'Education', 'other'],
    ['3d', 'Toys & Games', 'mechanical'],
    ['laser', 'Signs & Labels', 'tool'],
    ['laser', 'Hobby & Craft', 'gadget'],
  ] as const)('under %s "%s" selects %s and keeps the format', (type, label, value) => {
    expect(chooseCategory({ extension: 'stl' }, entry(type, label))).toEqual({
      maker_category: value,
      extension: 'stl',
    });
  });

  it('"All" clears the maker category and keeps the format', () => {
    expect(chooseCategory({ maker_category: 'art', extension: 'svg' }, entry('laser', 'All'))).toEqual({
      extension: 'svg',
    });
  });

  it('a format button sets its format, a second click on it clears it, the category stays', () => {
    const once = toggleFormat({ maker_category: 'prop' }, 'obj');
    expect(once).toEqual({ maker_category: 'prop', extension: 'obj' });
    expect(toggleFormat(once, 'obj')).toEqual({ maker_category: 'prop' });
    expect(toggleFormat(once, 'stl')).toEqual({ maker_category: 'prop', extension: 'stl' });
  });

  it('after a type switch a category kept from the other list highlights nothing', () => {
    const filter = chooseCategory({}, entry('3d', 'Miniatures'));
    expect(categoryEntries('laser').filter((e) => isCurrentCategory(e, filter))).toEqual([]);
    expect(
      categoryEntries('3d')
        .filter((e) => isCurrentCategory(e, filter))
        .map((e) => e.label),
    ).toEqual(['Miniatures']);
  });

  it('an stl format has no button under laser and is highlighted again under 3d', () => {
    const filter = toggleFormat({}, 'stl');
    expect(formatEntries('laser').filter((f) => isCurrentFormat(f, filter))).toEqual([]);
    expect(formatEntries('3d').filter((f) => isCurrentFormat(f, filter))).toEqual(['stl']);
  });

  it('"All" is current only when no maker category is set', () => {
    expect(isCurrentCategory(entry('3d', 'All'), {})).toBe(true);
    expect(isCurrentCategory(entry('3d', 'All'), { maker_category: 'art' })).toBe(false);
  });
});

describe('format lists', () => {
  it('lists the formats of each type in order, without jpeg, gif and webp', () => {
    expect(formatEntries('3d')).toEqual(['stl', 'obj', 'glb', '3mf', 'gltf']);
    expect(formatEntries('laser')).toEqual(['svg', 'dxf', 'xcs', 'lbrn2', 'ai', 'png', 'jpg', 'bmp']);
  });
});
