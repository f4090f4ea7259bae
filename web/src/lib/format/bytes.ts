// Byte counts for display.

const UNITS = ['B', 'KB', 'MB', 'GB'];

/**
 * Formats a byte count with the largest unit of 1024 that fits, up to GB,
 * rounded to `decimals` places with trailing zeros dropped: 1587 gives
 * "1.55 KB", 1048576 gives "1 MB", 0 gives "0 B". Counts of 1024^4 and more
 * stay in GB; negative or non-finite counts are shown as plain bytes.
 */
export function formatBytes(bytes: number, decimals = 2): string {
  if (bytes === 0) return '0 B';
  if (!Number.isFinite(bytes) || bytes < 1) return `${bytes} B`;
  const index = Math.min(Math.floor(Math.log(bytes) / Math.log(1024)), UNITS.length - 1);
  const places = Math.max(0, Math.floor(decimals));
  const value = parseFloat((bytes / Math.pow(1024, index)).toFixed(places));
  return `${value} ${UNITS[index]}`;
}
