import type { Model } from '@/lib/native/types';
import { deleteModelPrompt, fileCountText, offersViewer, withImported } from './projectModels';
import { viewerFound } from '@/hooks/useModelActions';
import { withThumbnail, withoutModel } from '@/lib/models/modelList';
import { makeModel } from '@/testing/models';

const model = (id: string, extension = 'stl'): Model => makeModel({ id, extension, project_id: 'p' });

describe('fileCountText', () => {
  it.each([
    [0, '0 files'],
    [1, '1 file'],
    [2, '2 files'],
    [100, '100 files'],
  ])('%i reads "%s"', (n, text) => expect(fileCountText(n)).toBe(text));
});

describe('viewer rule', () => {
  it.each<[string, boolean, boolean]>([
    ['stl', true, true],
    ['STL', true, true],
    ['obj', true, true],
    ['glb', true, true],
    ['gltf', true, true],
    ['3mf', true, true],
    ['svg', true, false],
    ['dxf', true, false],
    ['png', true, false],
    ['', true, false],
    ['stl', false, false],
  ])('extension "%s", viewer found %s: offered %s', (extension, available, offered) => {
    expect(offersViewer(model('m', extension), available)).toBe(offered);
  });

  it.each<[unknown, boolean]>([
    ['/Applications/Fennick Viewer.app', true],
    ['', false],
    [null, false],
    [undefined, false],
  ])('find_viewer answering %s means found: %s', (answer, found) => expect(viewerFound(answer)).toBe(found));
});

describe('model list changes', () => {
  const listed = [model('a'), model('b'), model('c')];

  it('imported models go first in the order given', () => {
    expect(withImported(listed, [model('x'), model('y')]).map((m) => m.id)).toEqual(['x', 'y', 'a', 'b', 'c']);
    expect(withImported([], []).map((m) => m.id)).toEqual([]);
  });

  it('a deleted model leaves the list', () => {
    expect(withoutModel(listed, 'b').map((m) => m.id)).toEqual(['a', 'c']);
  });

  it('a new thumbnail is set on that model only', () => {
    const changed = withThumbnail(listed, 'b', '/vault/b.png');
    expect(changed.map((m) => m.thumbnail_path)).toEqual([null, '/vault/b.png', null]);
    expect(listed[1].thumbnail_path).toBeNull();
  });

  it('the delete prompt names the model', () => {
    expect(deleteModelPrompt('Tower')).toBe('Delete "Tower" permanently?');
  });
});
