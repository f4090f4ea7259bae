import { cardPicture } from './pictureRule';
import { categoryBadgeLook } from './categoryBadge';
import { findMakerCategory, isKnownMakerCategory, makerCategories } from './makerCategories';
import { assetUrl } from '@/lib/format/assetUrl';

describe('card picture rule', () => {
  const file = (extension: string, thumbnail_path: string | null) => ({
    extension,
    file_path: `/v/m/a.${extension}`,
    thumbnail_path,
  });

  it.each([
    ['a thumbnail wins', file('stl', '/v/t.png'), false, { kind: 'picture', src: assetUrl('/v/t.png') }],
    ['a raster picture without a thumbnail shows its file', file('JPG', null), false, { kind: 'picture', src: assetUrl('/v/m/a.JPG') }],
    ['an empty thumbnail counts as none', file('png', ''), false, { kind: 'picture', src: assetUrl('/v/m/a.png') }],
    ['a failed raster thumbnail shows the label, not the file', file('png', '/v/t.png'), true, { kind: 'label', extension: 'png' }],
    ['an svg without a thumbnail shows its drawing', file('svg', null), false, { kind: 'drawing', src: assetUrl('/v/m/a.svg') }],
    ['an svg whose thumbnail failed shows its drawing', file('svg', '/v/t.png'), true, { kind: 'drawing', src: assetUrl('/v/m/a.svg') }],
    ['a 3D file without a thumbnail shows its label', file('obj', null), false, { kind: 'label', extension: 'obj' }],
  ] as const)('%s', (_name, model, failed, expected) => {
    expect(cardPicture(model, failed)).toEqual(expected);
  });
});

describe('category badge', () => {
  it.each([
    ['THREE_D', '3D'],
    ['LASER_VECTOR', 'LV'],
    ['LASER_RASTER', 'LR'],
    ['OTHER', '?'],
    ['three_d', '?'],
    ['toString', '?'],
  ])('%s reads %s', (category, label) => {
    expect(categoryBadgeLook(category).label).toBe(label);
  });
});

describe('makerCategories', () => {
  it('holds the ten values in order', () => {
    expect(makerCategories.map((c) => c.value)).toEqual([
      'functional', 'decorative', 'mechanical', 'miniature', 'prop', 'tool', 'replacement', 'gadget', 'art', 'other',
    ]);
  });
  it('knows only exact values', () => {
    expect(isKnownMakerCategory('tool')).toBe(true);
    expect(isKnownMakerCategory('Tool')).toBe(false);
    expect(isKnownMakerCategory(null)).toBe(false);
    expect(findMakerCategory('art')?.emoji).toBe('🎨');
  });
});
