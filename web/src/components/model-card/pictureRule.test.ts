import { cardPicture, cardPictureBox, cardPictureSource } from './pictureRule';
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
    [
      'a raster picture without a thumbnail shows its file',
      file('JPG', null),
      false,
      { kind: 'picture', src: assetUrl('/v/m/a.JPG') },
    ],
    ['an empty thumbnail counts as none', file('png', ''), false, { kind: 'picture', src: assetUrl('/v/m/a.png') }],
    [
      'a failed raster thumbnail shows the label, not the file',
      file('png', '/v/t.png'),
      true,
      { kind: 'label', extension: 'png' },
    ],
    [
      'an svg without a thumbnail shows its drawing',
      file('svg', null),
      false,
      { kind: 'drawing', src: assetUrl('/v/m/a.svg') },
    ],
    [
      'an svg whose thumbnail failed shows its drawing',
      file('svg', '/v/t.png'),
      true,
      { kind: 'drawing', src: assetUrl('/v/m/a.svg') },
    ],
    ['a 3D file without a thumbnail shows its label', file('obj', null), false, { kind: 'label', extension: 'obj' }],
  ] as const)('%s', (_name, model, failed, expected) => {
    expect(cardPicture(model, failed)).toEqual(expected);
  });
});

describe('card picture size', () => {
  it.each([
    // css width, device pixel ratio, box
    [250, 1, 256],
    [240, 1, 240],
    [250, 2, 500], // the display's scale, but never past twice the width
    [250, 3, 500],
    [250, 1.5, 384],
    [250, 0.5, 256], // a zoomed-out page still gets its CSS size
    [300, Number.NaN, 304],
    [600, 2, 1024], // the largest box the shell makes
    [8, 1, 16],
    [7.9, 1, null], // too small to be worth a picture of its own
    [0, 1, null],
    [Number.NaN, 1, null],
  ])('%j px at %j gives %j', (width, ratio, box) => {
    expect(cardPictureBox(width, ratio)).toBe(box);
  });

  it('stays within twice the width and short of the display by a pixel at most', () => {
    const misses: string[] = [];
    for (let width = 8; width <= 600; width += 0.75) {
      for (const ratio of [1, 1.25, 2]) {
        const box = cardPictureBox(width, ratio)!;
        if (box > 2 * width || box < Math.min(width * ratio, 1024) - 1) misses.push(`${width}@${ratio}: ${box}`);
      }
    }
    expect(misses).toEqual([]);
  });
});

describe('card picture source', () => {
  const model = (extension: string, thumbnail_path: string | null) => ({
    extension,
    file_path: `/v/m/a.${extension}`,
    thumbnail_path,
  });
  it.each([
    ['the thumbnail at the box', model('stl', '/v/t.png'), 256, false, assetUrl('/v/t.png', { size: 256 })],
    ['a raster file at the box', model('jpg', null), 512, false, assetUrl('/v/m/a.jpg', { size: 512 })],
    ['the stored file while the box is unknown', model('stl', '/v/t.png'), null, false, assetUrl('/v/t.png')],
    ['the stored file once the scaled one failed', model('stl', '/v/t.png'), 256, true, assetUrl('/v/t.png')],
    ['nothing for a drawing without a thumbnail', model('svg', null), 256, false, ''],
    ['nothing for a 3D file without one', model('stl', null), 256, false, ''],
  ] as const)('%s', (_name, subject, box, failed, src) => {
    expect(cardPictureSource(subject, box, failed)).toBe(src);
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
      'functional',
      'decorative',
      'mechanical',
      'miniature',
      'prop',
      'tool',
      'replacement',
      'gadget',
      'art',
      'other',
    ]);
  });
  it('knows only exact values', () => {
    expect(isKnownMakerCategory('tool')).toBe(true);
    expect(isKnownMakerCategory('Tool')).toBe(false);
    expect(isKnownMakerCategory(null)).toBe(false);
    expect(findMakerCategory('art')?.emoji).toBe('🎨');
  });
});
