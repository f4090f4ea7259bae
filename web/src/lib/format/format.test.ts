import { assetUrl } from './assetUrl';
import { formatBytes } from './bytes';
import { formatDate, formatRelativeDate } from './dates';
import { extensionEmoji } from './extensionEmoji';
import { joinClasses } from './joinClasses';

describe('formatBytes', () => {
  it.each([
    [0, undefined, '0 B'],
    [1, undefined, '1 B'],
    [512, undefined, '512 B'],
    [1023, undefined, '1023 B'],
    [1024, undefined, '1 KB'],
    [1536, undefined, '1.5 KB'],
    [1587, undefined, '1.55 KB'],
    [1048576, undefined, '1 MB'],
    [5 * 1024 ** 3, undefined, '5 GB'],
    [1587, 0, '2 KB'],
    [1587, 1, '1.5 KB'],
    [1590, 3, '1.553 KB'],
  ])('%d bytes with %s decimals gives %s', (bytes, decimals, expected) => {
    expect(formatBytes(bytes, decimals)).toBe(expected);
  });

  it('stays in GB beyond the last unit instead of printing undefined', () => {
    expect(formatBytes(2 * 1024 ** 4)).toBe('2048 GB');
  });
});

describe('formatRelativeDate', () => {
  const now = Date.parse('2026-12-16T12:00:00Z');
  const hoursAgo = (h: number) => new Date(now - h * 3_600_000).toISOString();

  it.each([
    ['just now', hoursAgo(0), 'Today'],
    ['23 hours ago (the previous evening)', hoursAgo(23), 'Today'],
    ['24 hours ago', hoursAgo(24), 'Yesterday'],
    ['47 hours ago', hoursAgo(47), 'Yesterday'],
    ['2 days', hoursAgo(48), '2 days ago'],
    ['6 days 23 hours', hoursAgo(6 * 24 + 23), '6 days ago'],
    ['7 days', hoursAgo(7 * 24), '1 weeks ago'],
    ['13 days', hoursAgo(13 * 24), '1 weeks ago'],
    ['14 days', hoursAgo(14 * 24), '2 weeks ago'],
    ['29 days', hoursAgo(29 * 24), '4 weeks ago'],
  ])('%s gives %s', (_name, timestamp, expected) => {
    expect(formatRelativeDate(timestamp, now)).toBe(expected);
  });

  it('gives the formatted date from 30 days on', () => {
    const stamp = hoursAgo(30 * 24);
    expect(formatRelativeDate(stamp, now)).toBe(formatDate(stamp));
    expect(formatRelativeDate(stamp, now)).toMatch(/^[A-Z][a-z]{2} \d{1,2}, \d{4}$/);
  });

  it("reads the records' +00:00 offset form", () => {
    expect(formatRelativeDate('2026-12-15T11:59:59.500+00:00', now)).toBe('Yesterday');
    expect(formatRelativeDate('2026-12-15T12:00:00.500+00:00', now)).toBe('Today');
  });

  it('returns an unreadable text unchanged', () => {
    expect(formatRelativeDate('not a date', now)).toBe('not a date');
  });
});

describe('formatDate', () => {
  it('writes the month abbreviated, the day and the year', () => {
    expect(formatDate('2026-12-14T12:00:00+00:00')).toBe('Dec 14, 2026');
  });
  it.each([[''], ['yesterday'], ['2026-13-45']])('returns %j unchanged', (text) => {
    expect(formatDate(text)).toBe(text);
  });
});

describe('extensionEmoji', () => {
  it.each([
    ['stl', '🧊'],
    ['STL', '🧊'],
    ['Obj', '🧊'],
    ['glb', '🧊'],
    ['gltf', '🧊'],
    ['3mf', '📄'],
    ['svg', '✏️'],
    ['DXF', '✏️'],
    ['ai', '✏️'],
    ['xcs', '⚡'],
    ['LBRN2', '⚡'],
    ['png', '🖼️'],
    ['JPEG', '🖼️'],
    ['webp', '🖼️'],
    ['zip', '📄'],
    ['', '📄'],
    ['constructor', '📄'],
  ])('%j gives %s', (extension, emoji) => {
    expect(extensionEmoji(extension)).toBe(emoji);
  });
});

describe('assetUrl', () => {
  it.each([
    [
      '/Users/me/Documents/Kelvane/models/a b.stl',
      'asset://localhost/%2FUsers%2Fme%2FDocuments%2FKelvane%2Fmodels%2Fa%20b.stl',
    ],
    ['/v/100% #1?.png', 'asset://localhost/%2Fv%2F100%25%20%231%3F.png'],
    ['/v/ü.svg', 'asset://localhost/%2Fv%2F%C3%BC.svg'],
    ['', ''],
    [null, ''],
    [undefined, ''],
  ])('%j gives %j', (path, url) => {
    expect(assetUrl(path)).toBe(url);
  });

  it.each([
    ['/v/t.png', 256, 'asset://localhost/%2Fv%2Ft.png?size=256'],
    // A "?" of the file name stays in the path; only the size is the query.
    ['/v/what?size=9.png', 240, 'asset://localhost/%2Fv%2Fwhat%3Fsize%3D9.png?size=240'],
    ['/v/t.png', 255.6, 'asset://localhost/%2Fv%2Ft.png?size=256'],
    ['', 256, ''],
  ])('%j asked for at %j gives %j', (path, size, url) => {
    expect(assetUrl(path, { size })).toBe(url);
  });
});

describe('joinClasses', () => {
  it('keeps the non-empty names in order', () => {
    expect(joinClasses('a', '', false, null, undefined, 'b')).toBe('a b');
    expect(joinClasses()).toBe('');
  });
});
