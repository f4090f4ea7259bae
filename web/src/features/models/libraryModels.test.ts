import { keepProjectLink, modelsOfType, sortNewestFirst, thumbnailCandidates, withSaved } from './libraryModels';
import { withThumbnail, withoutModel } from '@/lib/models/modelList';
import { makeModel } from '@/testing/models';

describe('modelsOfType', () => {
  const models = [
    makeModel({ id: '3d', category: 'THREE_D' }),
    makeModel({ id: 'lv', category: 'LASER_VECTOR' }),
    makeModel({ id: 'other', category: 'OTHER' }),
    makeModel({ id: 'lr', category: 'LASER_RASTER' }),
    makeModel({ id: 'odd', category: 'SOMETHING' }),
  ];
  it.each([
    ['3d', ['3d']],
    ['laser', ['lv', 'lr']],
  ] as const)('under %s lists only its categories, never OTHER', (type, ids) => {
    expect(modelsOfType(models, type).map((m) => m.id)).toEqual(ids);
  });
});

describe('sortNewestFirst', () => {
  it('orders by the created_at text, newest first, without touching the input', () => {
    const old = makeModel({ id: 'old', created_at: '2025-12-31T23:59:59+00:00' });
    const mid = makeModel({ id: 'mid', created_at: '2026-01-01T00:00:00+00:00' });
    const fresh = makeModel({ id: 'new', created_at: '2026-01-01T00:00:00.500+00:00' });
    const input = [old, fresh, mid];
    expect(sortNewestFirst(input).map((m) => m.id)).toEqual(['new', 'mid', 'old']);
    expect(input.map((m) => m.id)).toEqual(['old', 'new', 'mid']);
  });
});

describe('thumbnailCandidates', () => {
  it('keeps, in stored order, the 3D files without a thumbnail, whatever the extension case', () => {
    const models = [
      makeModel({ id: 'stl', extension: 'stl' }),
      makeModel({ id: 'has', extension: 'obj', thumbnail_path: '/t.png' }),
      makeModel({ id: 'empty', extension: 'glb', thumbnail_path: '' }),
      makeModel({ id: 'upper', extension: 'GLTF' }),
      makeModel({ id: 'svg', extension: 'svg', category: 'LASER_VECTOR' }),
      makeModel({ id: '3mf', extension: '3mf' }),
      makeModel({ id: 'png', extension: 'png', category: 'LASER_RASTER' }),
    ];
    expect(thumbnailCandidates(models).map((m) => m.id)).toEqual(['stl', 'empty', 'upper', '3mf']);
  });
});

describe('page changes', () => {
  const a = makeModel({ id: 'a', project_id: 'P' });
  const b = makeModel({ id: 'b' });

  it("a thumbnail update sets only that model's thumbnail path", () => {
    const out = withThumbnail([a, b], 'a', '/t/a.png');
    expect(out[0]).toEqual({ ...a, thumbnail_path: '/t/a.png' });
    expect(out[1]).toBe(b);
  });

  it('a delete removes only that model', () => {
    expect(withoutModel([a, b], 'a')).toEqual([b]);
  });

  it("a save replaces the model but keeps the project link of the page's copy", () => {
    const saved = { ...a, name: 'Renamed', project_id: null, tags: [{ id: 't', name: 'x' }] };
    const out = withSaved([a, b], saved);
    expect(out[0]).toEqual({ ...saved, project_id: 'P' });
    expect(out[1]).toBe(b);
    expect(keepProjectLink(saved, null).project_id).toBeNull();
  });
});
