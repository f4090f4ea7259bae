// Number of grid columns at a window width: 2, 3 from 640 pixels, 4 from
// 1024, 5 from 1280 — the same steps as the style generator's breakpoints.

export function gridColumns(windowWidth: number): number {
  if (windowWidth >= 1280) return 5;
  if (windowWidth >= 1024) return 4;
  if (windowWidth >= 640) return 3;
  return 2;
}

// `items` cut into rows of `columns` items (the last row may be shorter).
export function toRows<T>(items: readonly T[], columns: number): T[][] {
  const rows: T[][] = [];
  for (let i = 0; i < items.length; i += columns) rows.push(items.slice(i, i + columns));
  return rows;
}
