// The line above the grid: how many entries (projects, a solo model counting
// as one) and how many files are listed, e.g. "3 projects · 12 files".

export function countLine(groupCount: number, modelCount: number): string {
  const projects = `${groupCount} project${groupCount === 1 ? '' : 's'}`;
  const files = `${modelCount} file${modelCount === 1 ? '' : 's'}`;
  return `${projects} · ${files}`;
}
