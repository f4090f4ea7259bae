import { describe, expect, it } from 'vitest';
import { filePanelFilters, pendingFromDrop, pendingFromPanel, toPendingFile } from './pendingFiles';

describe('toPendingFile', () => {
  it.each([
    ['/home/u/a.tar.gz', { name: 'a.tar.gz', ext: 'gz', displayName: 'a.tar' }],
    ['/home/u/.hidden', { name: '.hidden', ext: 'hidden', displayName: '' }],
    ['/home/u/PART.STL', { name: 'PART.STL', ext: 'stl', displayName: 'PART' }],
    ['C:\\Users\\u\\Bracket v2.obj', { name: 'Bracket v2.obj', ext: 'obj', displayName: 'Bracket v2' }],
    ['/mixed/dir\\inner/x.svg', { name: 'x.svg', ext: 'svg', displayName: 'x' }],
    ['/home/u/README', { name: 'README', ext: 'readme', displayName: 'README' }],
    ['/home/u/trailing.', { name: 'trailing.', ext: '', displayName: 'trailing' }],
    ['/home/u.d/noext', { name: 'noext', ext: 'noext', displayName: 'noext' }],
  ])('%s', (path, fields) => {
    expect(toPendingFile(path)).toEqual({ path, ...fields });
  });

  it('keeps the fields in their order', () => {
    expect(Object.keys(toPendingFile('/a/b.stl'))).toEqual(['path', 'name', 'ext', 'displayName']);
  });
});

describe('pendingFromDrop', () => {
  it('takes only supported extensions and zip, in the order of the drop', () => {
    const rows = pendingFromDrop([
      '/d/a.stl',
      '/d/notes.txt',
      '/d/pack.ZIP',
      '/d/folder',
      '/d/folder.3mf',
      '/d/scan.JPEG',
      '/d/archive.tar.gz',
      '/d/LBRN.lbrn2',
      '/d.stl/readme',
    ]);
    expect(rows.map((r) => r.path)).toEqual([
      '/d/a.stl',
      '/d/pack.ZIP',
      '/d/folder.3mf',
      '/d/scan.JPEG',
      '/d/LBRN.lbrn2',
    ]);
    expect(rows.map((r) => r.ext)).toEqual(['stl', 'zip', '3mf', 'jpeg', 'lbrn2']);
  });

  it('keeps duplicates', () => {
    expect(pendingFromDrop(['/a.stl', '/a.stl'])).toHaveLength(2);
  });

  it('accepts each of the sixteen extensions and zip', () => {
    const exts = [
      'stl',
      'obj',
      'glb',
      'gltf',
      '3mf',
      'svg',
      'dxf',
      'xcs',
      'lbrn2',
      'ai',
      'png',
      'jpg',
      'jpeg',
      'bmp',
      'gif',
      'webp',
      'zip',
    ];
    expect(pendingFromDrop(exts.map((e) => `/f.${e}`))).toHaveLength(17);
    expect(pendingFromDrop(['/f.tiff', '/f.step', '/f.pdf'])).toEqual([]);
  });
});

describe('pendingFromPanel', () => {
  it.each([
    ['cancelled', null, []],
    ['one path', '/a/b.txt', ['/a/b.txt']],
    ['a list, any extension', ['/a/x.pdf', '/a/y.stl', '/a/x.pdf'], ['/a/x.pdf', '/a/y.stl', '/a/x.pdf']],
  ])('%s', (_label, answer, paths) => {
    expect(pendingFromPanel(answer).map((r) => r.path)).toEqual(paths);
  });
});

describe('filePanelFilters', () => {
  it('lists the five filters, all supported first and every file last', () => {
    expect(filePanelFilters.map((f) => f.name)).toEqual([
      'All Supported',
      '3D Models',
      'Laser/Vector',
      'Images',
      'All Files',
    ]);
    expect(filePanelFilters[0]?.extensions).toHaveLength(17);
    expect(filePanelFilters[4]?.extensions).toEqual(['*']);
  });
});
