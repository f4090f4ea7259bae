import type { Project } from '@/lib/native/types';
import { deleteProjectPrompt } from '@/components/project-actions/deleteProjectPrompt';
import { failureText as errorText } from '@/lib/format/failureText';
import {
  filterProjects,
  modelCountText,
  projectCountText,
  withCreated,
  withRenamed,
  withoutProject,
} from './projectList';

const project = (id: string, name: string, model_count: number | null = 0): Project => ({
  id,
  name,
  created_at: '2026-12-14T10:00:00+00:00',
  model_count,
  folder_path: null,
  notes: null,
});

const list = [
  project('a', 'castle set'),
  project('b', 'Laser Signs'),
  project('c', ' spaced'),
  project('d', 'Ünïcode'),
  project('e', 'Spacer'),
];

describe('filterProjects', () => {
  const cases: { search: string; ids: string[] }[] = [
    { search: '', ids: ['a', 'b', 'c', 'd', 'e'] },
    { search: 'CASTLE', ids: ['a'] },
    { search: 'sign', ids: ['b'] },
    { search: 's', ids: ['a', 'b', 'c', 'e'] },
    { search: 'sp', ids: ['c', 'e'] },
    // Not trimmed: a leading blank only matches names holding that blank.
    { search: ' s', ids: ['a', 'b', 'c'] },
    { search: ' sp', ids: ['c'] },
    { search: 'set ', ids: [] },
    { search: 'ÜNÏ', ids: ['d'] },
    // A plain substring, not a pattern.
    { search: '.*', ids: [] },
    { search: 'zzz', ids: [] },
  ];
  it.each(cases)('"$search" shows $ids', ({ search, ids }) => {
    expect(filterProjects(list, search).map((p) => p.id)).toEqual(ids);
  });

  it('keeps list order and leaves the list as it was', () => {
    const copy = [...list];
    expect(filterProjects(list, 'a').map((p) => p.id)).toEqual(['a', 'b', 'c', 'e']);
    expect(list).toEqual(copy);
  });
});

describe('count texts', () => {
  it.each([
    [0, '0 projects'],
    [1, '1 project'],
    [2, '2 projects'],
    [11, '11 projects'],
  ])('%i projects reads "%s"', (n, text) => expect(projectCountText(n)).toBe(text));

  it.each([
    [0, '0 models'],
    [1, '1 model'],
    [2, '2 models'],
    [null, '0 models'],
    [undefined, '0 models'],
  ])('a model count of %s reads "%s"', (n, text) => expect(modelCountText(n)).toBe(text));
});

describe('list changes', () => {
  it('a created project goes first', () => {
    expect(withCreated(list, project('n', 'New')).map((p) => p.id)).toEqual(['n', 'a', 'b', 'c', 'd', 'e']);
  });

  it('a renamed project keeps its place and takes the answered model count', () => {
    const renamed = withRenamed(list, project('b', 'Renamed', 7));
    expect(renamed.map((p) => p.id)).toEqual(['a', 'b', 'c', 'd', 'e']);
    expect(renamed[1]).toMatchObject({ name: 'Renamed', model_count: 7 });
  });

  it('a rename of an id not listed changes nothing', () => {
    expect(withRenamed(list, project('x', 'X'))).toEqual(list);
  });

  it('a deleted project leaves the list', () => {
    expect(withoutProject(list, 'c').map((p) => p.id)).toEqual(['a', 'b', 'd', 'e']);
  });
});

describe('texts', () => {
  it('the delete prompt names the project and says its models go with it', () => {
    expect(deleteProjectPrompt('My "Big" Set')).toBe(
      'Delete project "My "Big" Set"? Its models and their files will be deleted too.',
    );
  });

  it.each<[unknown, string]>([
    ['UNIQUE constraint failed: projects.name', 'UNIQUE constraint failed: projects.name'],
    [new Error('disk full'), 'disk full'],
    [42, '42'],
    [null, 'null'],
  ])('a rejection %s shows as "%s"', (error, text) => expect(errorText(error)).toBe(text));
});
