import { gridColumns, toRows } from './gridColumns';

describe('gridColumns', () => {
  it.each([
    [320, 2],
    [639, 2],
    [640, 3],
    [1023, 3],
    [1024, 4],
    [1279, 4],
    [1280, 5],
    [2560, 5],
  ])('a window %i wide has %i columns', (width, columns) => {
    expect(gridColumns(width)).toBe(columns);
  });
});

describe('toRows', () => {
  it('cuts into full rows and a shorter last one', () => {
    expect(toRows([1, 2, 3, 4, 5, 6, 7], 3)).toEqual([[1, 2, 3], [4, 5, 6], [7]]);
    expect(toRows([], 4)).toEqual([]);
  });
});
