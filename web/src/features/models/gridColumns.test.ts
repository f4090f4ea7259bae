import { fittingColumns, gridColumns, toRows } from './gridColumns';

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

describe('fittingColumns', () => {
  it.each([
    // window, list width, columns
    [1280, 0, 5], // not measured yet: the window decides
    [1280, 936, 5], // full width: the window's steps
    [1024, 680, 4],
    [900, 556, 3],
    [1280, 616, 3], // the detail panel open: as many tiles of 150 px as fit
    [900, 476, 2],
    [900, 200, 2], // never fewer than two
    [2560, 4000, 5], // never more than the window's step
  ])('window %i, list %i wide: %i columns', (windowWidth, listWidth, columns) => {
    expect(fittingColumns(windowWidth, listWidth, 16)).toBe(columns);
  });

  it('leaves every tile at least the minimum width whenever more than two columns are shown', () => {
    for (let width = 300; width <= 1600; width += 7) {
      const n = fittingColumns(1920, width, 16);
      if (n > 2) expect((width - 16 * (n - 1)) / n).toBeGreaterThanOrEqual(150);
    }
  });
});

describe('toRows', () => {
  it('cuts into full rows and a shorter last one', () => {
    expect(toRows([1, 2, 3, 4, 5, 6, 7], 3)).toEqual([[1, 2, 3], [4, 5, 6], [7]]);
    expect(toRows([], 4)).toEqual([]);
  });
});
