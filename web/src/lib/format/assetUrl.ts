// URL of a vault file through the shell's local-file scheme.

export interface AssetUrlOptions {
  /**
   * Asks for a picture scaled to cover a card's picture area this many
   * device pixels wide and three quarters of it high (the shell answers the
   * stored file itself when it can't make a smaller one). Whole numbers
   * only; absent: the stored file.
   */
  size?: number;
}

/**
 * Returns "asset://localhost/" followed by the whole path percent-encoded as
 * one component ("/" becomes "%2F", a blank "%20", a "?" "%3F", so that a
 * query never mixes with a file name), then "?size=<n>" when a size is
 * asked for; the empty text for an empty or absent path, so that an element
 * given it loads nothing.
 */
export function assetUrl(path: string | null | undefined, options: AssetUrlOptions = {}): string {
  if (!path) return '';
  const url = `asset://localhost/${encodeURIComponent(path)}`;
  return options.size === undefined ? url : `${url}?size=${Math.round(options.size)}`;
}
