// Dates of records (RFC 3339 texts) for display.

const DAY_MS = 86_400_000;

const dateFormat = new Intl.DateTimeFormat('en-US', {
  month: 'short',
  day: 'numeric',
  year: 'numeric',
});

/**
 * The local calendar date in US English, such as "Dec 14, 2026"; a text that
 * is not a readable date is returned unchanged.
 */
export function formatDate(timestamp: string): string {
  const time = Date.parse(timestamp);
  if (Number.isNaN(time)) return timestamp;
  return dateFormat.format(new Date(time));
}

/**
 * "Today", "Yesterday", "{n} days ago" (2 to 6), "{n} weeks ago" (7 to 29
 * days, whole weeks) or `formatDate` from 30 days on. The age counts whole
 * periods of 24 hours before `now`, not calendar days.
 */
export function formatRelativeDate(timestamp: string, now: number = Date.now()): string {
  const time = Date.parse(timestamp);
  if (Number.isNaN(time)) return timestamp;
  const days = Math.floor((now - time) / DAY_MS);
  if (days === 0) return 'Today';
  if (days === 1) return 'Yesterday';
  if (days < 7) return `${days} days ago`;
  if (days < 30) return `${Math.floor(days / 7)} weeks ago`;
  return formatDate(timestamp);
}
