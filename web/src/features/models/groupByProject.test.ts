import { groupByProject } from './groupByProject';
import { countLine } from './countLine';
import { makeModel } from '@/testing/models';

describe('groupByProject', () => {
  // Two solo models and one project of three, one of which has a thumbnail,
  // listed newest first as the page sorts them.
  const solo1 = makeModel({ id: 's1', created_at: '2026-03-05T00:00:00+00:00' });
  const p1 = makeModel({ id: 'p1', project_id: 'P', created_at: '2026-03-04T00:00:00+00:00' });
  const solo2 = makeModel({ id: 's2', created_at: '2026-03-03T00:00:00+00:00' });
  const p2 = makeModel({
    id: 'p2',
    project_id: 'P',
    thumbnail_path: '/vault/p2.png',
    created_at: '2026-03-02T00:00:00+00:00',
  });
  const p3 = makeModel({
    id: 'p3',
    project_id: 'P',
    thumbnail_path: '/vault/p3.png',
    created_at: '2026-03-01T00:00:00+00:00',
  });

  it('gathers a project into one entry at its newest model, represented by the first with a thumbnail', () => {
    const groups = groupByProject([solo1, p1, solo2, p2, p3]);
    expect(groups.map((g) => [g.model.id, g.count, g.projectId])).toEqual([
      ['s1', 1, null],
      ['p2', 3, 'P'],
      ['s2', 1, null],
    ]);
    expect(countLine(groups.length, 5)).toBe('3 projects · 5 files');
  });

  it('takes the first model when no member has a thumbnail, and ignores empty thumbnail texts', () => {
    const a = makeModel({ id: 'a', project_id: 'Q', thumbnail_path: '' });
    const b = makeModel({ id: 'b', project_id: 'Q' });
    expect(groupByProject([a, b])).toEqual([{ model: a, count: 2, projectId: 'Q' }]);
  });

  it('keeps solo models apart even with the same name', () => {
    const a = makeModel({ id: 'a', name: 'Same' });
    const b = makeModel({ id: 'b', name: 'Same' });
    expect(groupByProject([a, b]).map((g) => g.count)).toEqual([1, 1]);
  });

  it('gives no group for no models', () => {
    expect(groupByProject([])).toEqual([]);
  });
});

describe('countLine', () => {
  it.each([
    [0, 0, '0 projects · 0 files'],
    [1, 1, '1 project · 1 file'],
    [1, 12, '1 project · 12 files'],
    [3, 12, '3 projects · 12 files'],
  ])('%i groups, %i models', (groups, models, text) => {
    expect(countLine(groups, models)).toBe(text);
  });
});
