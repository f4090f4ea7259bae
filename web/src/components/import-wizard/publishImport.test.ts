import { describe, expect, it } from 'vitest';
import type { Model } from '@/lib/native/types';
import { toPendingFile } from './pendingFiles';
import { PublishFailure, publishImport, type PublishCommands, type PublishInput } from './publishImport';

function model(id: string): Model {
  return {
    id,
    name: id,
    description: null,
    category: 'THREE_D',
    extension: 'stl',
    original_filename: `${id}.stl`,
    file_path: `/vault/${id}.stl`,
    thumbnail_path: null,
    metadata: null,
    maker_category: 'other',
    created_at: '2026-01-01T00:00:00+00:00',
    updated_at: '2026-01-01T00:00:00+00:00',
    project_id: 'p1',
  };
}

// A client that logs each call as one line and answers from small rules;
// `fail` names a call line prefix that rejects with a text.
function fakeClient(options: { zips?: Record<string, string[]>; fail?: string[] } = {}) {
  const log: string[] = [];
  let n = 0;
  const call = async <T>(line: string, answer: () => T): Promise<T> => {
    log.push(line);
    await Promise.resolve();
    const failing = options.fail?.find((f) => line.startsWith(f));
    if (failing) throw `failed: ${line}`;
    return answer();
  };
  const commands: PublishCommands = {
    createProject: (name) =>
      call(`create_project ${name}`, () => ({
        id: 'p1',
        name,
        created_at: '',
        model_count: 0,
        folder_path: null,
        notes: null,
      })),
    importFileToProject: (projectId, filePath, name, makerCategory) =>
      call(`import_file_to_project ${projectId} ${filePath} ${name} ${makerCategory}`, () => model(`m${++n}`)),
    extractZipToProject: (projectId, zipPath) =>
      call(`extract_zip_to_project ${projectId} ${zipPath}`, () => (options.zips?.[zipPath] ?? []).map(model)),
    importCoverImage: (modelId, imagePath) =>
      call(`import_cover_image ${modelId} ${imagePath}`, () => `/vault/${modelId}_cover.png`),
    createTag: (name) => call(`create_tag ${name}`, () => ({ id: `t-${name}`, name })),
    addTagToModel: (modelId, tagId) => call(`add_tag_to_model ${modelId} ${tagId}`, () => null),
  };
  return { commands, log };
}

const input = (over: Partial<PublishInput>): PublishInput => ({
  files: [],
  nameText: '',
  makerCategory: 'other',
  coverPath: null,
  tags: [],
  ...over,
});

describe('publishImport', () => {
  it('sends a zip first with a cover in order, one command at a time', async () => {
    const { commands, log } = fakeClient({ zips: { '/in/pack.zip': ['z1', 'z2'] } });
    const files = [toPendingFile('/in/pack.zip'), toPendingFile('/in/Part.STL')];
    const models = await publishImport(
      commands,
      input({ files, nameText: ' Set ', makerCategory: 'tool', coverPath: '/in/c.png', tags: ['pla', 'big'] }),
    );
    expect(log).toEqual([
      'create_project Set',
      'extract_zip_to_project p1 /in/pack.zip',
      'import_file_to_project p1 /in/Part.STL Part tool',
      'import_cover_image z1 /in/c.png',
      'create_tag pla',
      'add_tag_to_model z1 t-pla',
      'create_tag big',
      'add_tag_to_model z1 t-big',
      'create_tag pla',
      'add_tag_to_model z2 t-pla',
      'create_tag big',
      'add_tag_to_model z2 t-big',
      'create_tag pla',
      'add_tag_to_model m1 t-pla',
      'create_tag big',
      'add_tag_to_model m1 t-big',
    ]);
    expect(models.map((m) => m.id)).toEqual(['z1', 'z2', 'm1']);
    expect(models[0]?.thumbnail_path).toBe('/vault/z1_cover.png');
    expect(models[1]?.thumbnail_path).toBeNull();
  });

  it('gives the cover to the next file when the archive yields nothing', async () => {
    const { commands, log } = fakeClient();
    const files = [toPendingFile('/in/empty.zip'), toPendingFile('/in/b.svg')];
    const models = await publishImport(commands, input({ files, coverPath: '/in/c.jpg' }));
    expect(log).toContain('import_cover_image m1 /in/c.jpg');
    expect(models.map((m) => m.id)).toEqual(['m1']);
  });

  it('with only an empty archive makes the project and nothing else', async () => {
    const { commands, log } = fakeClient();
    const models = await publishImport(
      commands,
      input({ files: [toPendingFile('/in/e.zip')], coverPath: '/c.png', tags: ['x'] }),
    );
    expect(models).toEqual([]);
    expect(log).toEqual(['create_project e', 'extract_zip_to_project p1 /in/e.zip']);
  });

  it('bound to a project sends no create_project and ignores the name', async () => {
    const { commands, log } = fakeClient();
    await publishImport(
      commands,
      input({ projectId: 'bound', nameText: 'ignored', files: [toPendingFile('/a/x.obj')] }),
    );
    expect(log).toEqual(['import_file_to_project bound /a/x.obj x other']);
  });

  it('sends a null name for a cleared display name', async () => {
    const { commands, log } = fakeClient();
    const row = { ...toPendingFile('/a/x.obj'), displayName: '' };
    await publishImport(commands, input({ files: [row], nameText: 'N' }));
    expect(log[1]).toBe('import_file_to_project p1 /a/x.obj null other');
  });

  it.each([
    ['create_project', 'Couldn\'t create the project "1"', ['create_project']],
    [
      'the second file',
      'Couldn\'t import "2.stl"',
      ['create_project', 'import_file_to_project p1 /a/1.stl', 'import_file_to_project p1 /a/2.stl'],
    ],
    [
      'an archive',
      'Couldn\'t import "kit.zip"',
      [
        'create_project',
        'import_file_to_project p1 /a/1.stl',
        'import_file_to_project p1 /a/2.stl',
        'extract_zip_to_project p1 /a/kit.zip',
      ],
    ],
    [
      'the cover',
      'Couldn\'t add the cover picture "c.png"',
      [
        'create_project',
        'import_file_to_project p1 /a/1.stl',
        'import_file_to_project p1 /a/2.stl',
        'extract_zip_to_project p1 /a/kit.zip',
        'import_cover_image m1',
      ],
    ],
  ])('stops at a failing %s, names it and passes its text on unchanged', async (_label, subject, expectedPrefixes) => {
    const failAt = expectedPrefixes[expectedPrefixes.length - 1]!;
    const { commands, log } = fakeClient({ fail: [failAt] });
    const files = [toPendingFile('/a/1.stl'), toPendingFile('/a/2.stl'), toPendingFile('/a/kit.zip')];
    let error: unknown = null;
    await publishImport(commands, input({ files, coverPath: '/pics/c.png', tags: ['t'] })).catch((e: unknown) => {
      error = e;
    });
    expect(error).toBeInstanceOf(PublishFailure);
    expect((error as PublishFailure).subject).toBe(subject);
    expect((error as PublishFailure).reason).toBe(`failed: ${log[log.length - 1]}`);
    expect(log).toHaveLength(expectedPrefixes.length);
    log.forEach((line, i) => expect(line.startsWith(expectedPrefixes[i]!)).toBe(true));
  });

  it('skips tag failures silently and tries the next pair', async () => {
    const { commands, log } = fakeClient({ fail: ['create_tag bad', 'add_tag_to_model m1 t-good'] });
    const files = [toPendingFile('/a/1.stl'), toPendingFile('/a/2.stl')];
    const models = await publishImport(commands, input({ files, tags: ['bad', 'good'] }));
    expect(models).toHaveLength(2);
    expect(log.slice(3)).toEqual([
      'create_tag bad',
      'create_tag good',
      'add_tag_to_model m1 t-good',
      'create_tag bad',
      'create_tag good',
      'add_tag_to_model m2 t-good',
    ]);
  });

  it('awaits each command before sending the next', async () => {
    let inFlight = 0;
    let most = 0;
    const { commands } = fakeClient({ zips: { '/z.zip': ['a'] } });
    const wrapped = Object.fromEntries(
      Object.entries(commands).map(([k, f]) => [
        k,
        async (...args: unknown[]) => {
          inFlight++;
          most = Math.max(most, inFlight);
          try {
            await new Promise((r) => setTimeout(r, 1));
            return await (f as (...a: unknown[]) => Promise<unknown>)(...args);
          } finally {
            inFlight--;
          }
        },
      ]),
    ) as unknown as PublishCommands;
    await publishImport(
      wrapped,
      input({ files: [toPendingFile('/z.zip'), toPendingFile('/b.stl')], coverPath: '/c.png', tags: ['a', 'b'] }),
    );
    expect(most).toBe(1);
  });
});
