// URL of a vault file through the shell's local-file scheme.

/**
 * Returns "asset://localhost/" followed by the whole path percent-encoded as
 * one component ("/" becomes "%2F", a blank "%20"); the empty text for an
 * empty or absent path, so that an element given it loads nothing.
 */
export function assetUrl(path: string | null | undefined): string {
  if (!path) return '';
  return `asset://localhost/${encodeURIComponent(path)}`;
}
