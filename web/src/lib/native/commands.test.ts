import * as client from './commands';
import { DRAG_EVENTS, onDragDropEvent, openDialog, openExternal, type DragDropEvent } from './shell';
import { installFakeBridge } from '@/testing/fakeBridge';

type Case = [string, () => Promise<unknown>, string, Record<string, unknown>];

// Every client function with the exact object it must send; optional values
// that are not given must arrive as null, never be left out.
const CASES: Case[] = [
  ['initializeVault', () => client.initializeVault(), 'initialize_vault', {}],
  ['getVaultPath', () => client.getVaultPath(), 'get_vault_path', {}],
  [
    'getModels without a filter',
    () => client.getModels(),
    'get_models',
    { category: null, extension: null, projectId: null, tagId: null, search: null, makerCategory: null },
  ],
  [
    'getModels with part of a filter',
    () => client.getModels({ maker_category: 'tool', extension: 'stl' }),
    'get_models',
    { category: null, extension: 'stl', projectId: null, tagId: null, search: null, makerCategory: 'tool' },
  ],
  [
    'getModels with every field',
    () =>
      client.getModels({
        category: 'THREE_D',
        extension: 'obj',
        project_id: 'p',
        tag_id: 't',
        search: 'gear',
        maker_category: 'art',
      }),
    'get_models',
    { category: 'THREE_D', extension: 'obj', projectId: 'p', tagId: 't', search: 'gear', makerCategory: 'art' },
  ],
  [
    'getModels keeps an empty search text',
    () => client.getModels({ search: '' }),
    'get_models',
    { category: null, extension: null, projectId: null, tagId: null, search: '', makerCategory: null },
  ],
  [
    'updateModel without optionals',
    () => client.updateModel('m', 'Name'),
    'update_model',
    { id: 'm', name: 'Name', description: null, makerCategory: null },
  ],
  [
    'updateModel with all',
    () => client.updateModel('m', 'Name', 'd', 'prop'),
    'update_model',
    { id: 'm', name: 'Name', description: 'd', makerCategory: 'prop' },
  ],
  ['deleteModel', () => client.deleteModel('m'), 'delete_model', { id: 'm' }],
  [
    'importFileToProject without optionals',
    () => client.importFileToProject('p', '/a.stl'),
    'import_file_to_project',
    { projectId: 'p', filePath: '/a.stl', name: null, description: null, makerCategory: null },
  ],
  [
    'importFileToProject with name and category',
    () => client.importFileToProject('p', '/a.stl', 'A', 'tool'),
    'import_file_to_project',
    { projectId: 'p', filePath: '/a.stl', name: 'A', description: null, makerCategory: 'tool' },
  ],
  [
    'extractZipToProject',
    () => client.extractZipToProject('p', '/a.zip'),
    'extract_zip_to_project',
    { projectId: 'p', zipPath: '/a.zip' },
  ],
  ['createProject', () => client.createProject('P'), 'create_project', { name: 'P' }],
  ['getProjects', () => client.getProjects(), 'get_projects', {}],
  ['getProject', () => client.getProject('p'), 'get_project', { id: 'p' }],
  ['updateProject', () => client.updateProject('p', 'Q'), 'update_project', { id: 'p', name: 'Q' }],
  ['deleteProject', () => client.deleteProject('p'), 'delete_project', { id: 'p' }],
  ['getProjectModels', () => client.getProjectModels('p'), 'get_project_models', { projectId: 'p' }],
  ['getProjectNotes', () => client.getProjectNotes('p'), 'get_project_notes', { projectId: 'p' }],
  ['setProjectNotes', () => client.setProjectNotes('p', ''), 'set_project_notes', { projectId: 'p', notes: '' }],
  ['openProjectFolder', () => client.openProjectFolder('p'), 'open_project_folder', { projectId: 'p' }],
  ['getTags', () => client.getTags(), 'get_tags', {}],
  ['createTag', () => client.createTag('t'), 'create_tag', { name: 't' }],
  ['getModelTags', () => client.getModelTags('m'), 'get_model_tags', { modelId: 'm' }],
  ['setModelTags', () => client.setModelTags('m', ['a', 'b']), 'set_model_tags', { modelId: 'm', tagIds: ['a', 'b'] }],
  ['setModelTags with none', () => client.setModelTags('m', []), 'set_model_tags', { modelId: 'm', tagIds: [] }],
  ['addTagToModel', () => client.addTagToModel('m', 't'), 'add_tag_to_model', { modelId: 'm', tagId: 't' }],
  [
    'saveThumbnail',
    () => client.saveThumbnail('m', 'data:image/png;base64,AAAA'),
    'save_thumbnail',
    { modelId: 'm', base64Data: 'data:image/png;base64,AAAA' },
  ],
  [
    'importCoverImage',
    () => client.importCoverImage('m', '/c.jpg'),
    'import_cover_image',
    { modelId: 'm', imagePath: '/c.jpg' },
  ],
  ['findViewer', () => client.findViewer(), 'find_viewer', {}],
  ['openInViewer', () => client.openInViewer('/a.stl'), 'open_in_viewer', { filePath: '/a.stl' }],
  ['openInExplorer', () => client.openInExplorer('/a.stl'), 'open_in_explorer', { path: '/a.stl' }],
  ['fetchText', () => client.fetchText('https://x.test/a'), 'fetch_text', { url: 'https://x.test/a' }],
];

describe('command client', () => {
  it.each(CASES)('%s sends exactly its keys', async (_name, call, cmd, args) => {
    const bridge = installFakeBridge();
    await call();
    expect(bridge.calls).toHaveLength(1);
    expect(bridge.calls[0].cmd).toBe(cmd);
    // toStrictEqual: a key left out is not the same as a key holding null.
    expect(bridge.calls[0].args).toStrictEqual(args);
    expect(Object.keys(bridge.calls[0].args)).toEqual(Object.keys(args));
  });

  it('covers the 27 commands that the page uses', () => {
    const functions = Object.keys(client).filter((k) => typeof (client as Record<string, unknown>)[k] === 'function');
    expect(functions).toHaveLength(27);
    expect(new Set(CASES.map((c) => c[2])).size).toBe(27);
  });

  it('resolves with the answer unchanged', async () => {
    const models = [{ id: 'm', name: 'A', metadata: '{"file_size":3}' }];
    installFakeBridge({ get_models: () => models, find_viewer: () => null });
    await expect(client.getModels()).resolves.toBe(models);
    await expect(client.findViewer()).resolves.toBeNull();
  });

  it('rejects with the error text unchanged', async () => {
    installFakeBridge({
      get_project: () => {
        throw 'Query returned no rows';
      },
    });
    await expect(client.getProject('nope')).rejects.toBe('Query returned no rows');
  });

  it('rejects, without throwing synchronously, when there is no bridge', async () => {
    const pending = client.getTags();
    await expect(pending).rejects.toThrow('bridge');
  });
});

describe('shell operations', () => {
  it('openExternal asks the opening plugin with the address as path', async () => {
    const bridge = installFakeBridge();
    await expect(openExternal('https://example.test/dl')).resolves.toBeUndefined();
    expect(bridge.calls).toStrictEqual([{ cmd: 'plugin:shell|open', args: { path: 'https://example.test/dl' } }]);
  });

  it('openExternal passes on a refusal', async () => {
    installFakeBridge({
      'plugin:shell|open': () => {
        throw 'refused';
      },
    });
    await expect(openExternal('file:///etc/passwd')).rejects.toBe('refused');
  });

  it("openDialog sends its options and answers the panel's value", async () => {
    const bridge = installFakeBridge({ 'plugin:dialog|open': () => ['/a.stl', '/b.svg'] });
    const filters = [{ name: 'Images', extensions: ['png', 'jpg'] }];
    await expect(openDialog({ multiple: true, filters })).resolves.toEqual(['/a.stl', '/b.svg']);
    expect(bridge.calls[0]).toStrictEqual({
      cmd: 'plugin:dialog|open',
      args: { options: { multiple: true, filters } },
    });
  });
});

describe('onDragDropEvent', () => {
  it('turns the four window events into typed events until unsubscribed', async () => {
    const bridge = installFakeBridge();
    const seen: DragDropEvent[] = [];
    const unlisten = await onDragDropEvent((e) => seen.push(e));
    expect(bridge.listening().sort()).toEqual(Object.values(DRAG_EVENTS).sort());

    bridge.emit('drag-enter', { paths: ['/a.stl'], position: { x: 1, y: 2 } });
    bridge.emit('drag-over', { position: { x: 3, y: 4 } });
    bridge.emit('drag-drop', { paths: ['/a.stl', '/b b.zip'], position: { x: 3, y: 4 } });
    bridge.emit('drag-leave', null);
    bridge.emit('drag-drop', { paths: 'not a list' });
    expect(seen).toEqual([
      { type: 'enter', paths: ['/a.stl'] },
      { type: 'over' },
      { type: 'drop', paths: ['/a.stl', '/b b.zip'] },
      { type: 'leave' },
      { type: 'drop', paths: [] },
    ]);

    unlisten();
    await Promise.resolve();
    expect(bridge.listening()).toEqual([]);
    bridge.emit('drag-drop', { paths: ['/c.stl'] });
    expect(seen).toHaveLength(5);
  });

  it('undoes the subscriptions made when one of them fails', async () => {
    const bridge = installFakeBridge();
    const listen = window.__KELVANE__!.listen;
    window.__KELVANE__ = {
      ...window.__KELVANE__!,
      listen: (event, handler) => (event === 'drag-drop' ? Promise.reject('no events') : listen(event, handler)),
    };
    await expect(onDragDropEvent(() => {})).rejects.toBe('no events');
    await Promise.resolve();
    expect(bridge.listening()).toEqual([]);
  });
});
