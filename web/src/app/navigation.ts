// Which sidebar entry a path belongs to.

/**
 * True when `path` equals `entry` or lies below it ("/projects/abc" is below
 * "/projects", "/projectsx" is not); letter case is ignored.
 */
export function isActivePath(path: string, entry: string): boolean {
  const p = path.toLowerCase();
  const e = entry.toLowerCase().replace(/\/+$/, '');
  return p === e || p.startsWith(`${e}/`);
}
