import { isActivePath } from './navigation';

describe('isActivePath', () => {
  it.each([
    ['/projects', '/projects', true],
    ['/projects/', '/projects', true],
    ['/projects/abc', '/projects', true],
    ['/Projects/ABC', '/projects', true],
    ['/projectsx', '/projects', false],
    ['/models', '/projects', false],
    ['/', '/models', false],
  ])('%s under %s is %s', (path, entry, expected) => {
    expect(isActivePath(path, entry)).toBe(expected);
  });
});
