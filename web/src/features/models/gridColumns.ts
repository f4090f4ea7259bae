// Number of grid columns: 2, 3 from a window 640 pixels wide, 4 from 1024,
// 5 from 1280 — the same steps as the style generator's breakpoints — but no
// more than fit the list's own width with tiles of at least `minTileWidth`
// (so a narrow window with the detail panel open keeps names readable), and
// never fewer than 2.

export const minTileWidth = 150;

export function gridColumns(windowWidth: number): number {
  if (windowWidth >= 1280) return 5;
  if (windowWidth >= 1024) return 4;
  if (windowWidth >= 640) return 3;
  return 2;
}

// The columns for a list `listWidth` wide with `gap` between tiles; a list
// not yet measured (width 0) follows the window alone.
export function fittingColumns(windowWidth: number, listWidth: number, gap: number): number {
  const byWindow = gridColumns(windowWidth);
  if (listWidth <= 0) return byWindow;
  const fit = Math.floor((listWidth + gap) / (minTileWidth + gap));
  return Math.max(2, Math.min(byWindow, fit));
}

// `items` cut into rows of `columns` items (the last row may be shorter).
export function toRows<T>(items: readonly T[], columns: number): T[][] {
  const rows: T[][] = [];
  for (let i = 0; i < items.length; i += columns) rows.push(items.slice(i, i + columns));
  return rows;
}
