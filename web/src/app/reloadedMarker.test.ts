import { describe, expect, it } from 'vitest';
import { takeReloadedMarker, withoutReloadedMarker } from './reloadedMarker';

describe('withoutReloadedMarker', () => {
  it.each([
    ['kelvane://localhost/?kelvane-reloaded=1', 'kelvane://localhost/'],
    ['kelvane://localhost/settings?kelvane-reloaded=1', 'kelvane://localhost/settings'],
    ['kelvane://localhost/projects/4f1c-9a?kelvane-reloaded=1', 'kelvane://localhost/projects/4f1c-9a'],
    // Other parameters stay as written, in their order.
    ['kelvane://localhost/models?q=a%20b&tag=x+y&kelvane-reloaded=1', 'kelvane://localhost/models?q=a%20b&tag=x+y'],
    ['kelvane://localhost/m?a=1&kelvane-reloaded&b=2', 'kelvane://localhost/m?a=1&b=2'],
    ['kelvane://localhost/about?kelvane-reloaded=1#news', 'kelvane://localhost/about#news'],
    ['kelvane://localhost/about?kelvane-reloaded=1#a?b', 'kelvane://localhost/about#a?b'],
    ['kelvane://localhost/m?kelvane-reloaded=1&kelvane-reloaded=1', 'kelvane://localhost/m'],
  ])('%s becomes %s', (href, clean) => {
    expect(withoutReloadedMarker(href)).toBe(clean);
  });

  it.each([
    'kelvane://localhost/',
    'kelvane://localhost/settings',
    'kelvane://localhost/models?q=kelvane-reloaded',
    'kelvane://localhost/m?kelvane-reloadedx=1',
    'kelvane://localhost/about#kelvane-reloaded=1',
    'kelvane://localhost/about#x?kelvane-reloaded=1',
  ])('%s carries no marker', (href) => {
    expect(withoutReloadedMarker(href)).toBeNull();
  });
});

describe('takeReloadedMarker', () => {
  it('replaces the history entry once and answers false afterwards', () => {
    window.history.replaceState({ idx: 3 }, '', '/projects/p1?view=grid&kelvane-reloaded=1#n');
    const before = window.history.length;
    expect(takeReloadedMarker(window.location, window.history)).toBe(true);
    expect(window.location.pathname + window.location.search + window.location.hash).toBe('/projects/p1?view=grid#n');
    expect(window.history.state).toEqual({ idx: 3 });
    expect(window.history.length).toBe(before);
    expect(takeReloadedMarker(window.location, window.history)).toBe(false);
  });
});
