import { describe, expect, it } from 'vitest';
import { clampName, commitTag, errorText, maxTags, normalizeTag, projectNameFor } from './wizardFields';
import { toPendingFile } from './pendingFiles';

describe('normalizeTag', () => {
  it.each([
    ['  My  Tag ', 'my-tag'],
    ['PLA', 'pla'],
    ['a\tb\nc', 'a-b-c'],
    ['   ', ''],
    ['', ''],
    ['already-done', 'already-done'],
    ['Ünïcode  Wörds', 'ünïcode-wörds'],
    ['a \u00a0 b', 'a-b'],
  ])('%j -> %j', (text, tag) => {
    expect(normalizeTag(text)).toBe(tag);
  });
});

describe('commitTag', () => {
  it('appends a new tag and ignores an empty or repeated one', () => {
    const once = commitTag([], '  My  Tag ');
    expect(once).toEqual(['my-tag']);
    expect(commitTag(once, 'my tag')).toBe(once);
    expect(commitTag(once, '   ')).toBe(once);
    expect(commitTag(once, 'Second')).toEqual(['my-tag', 'second']);
  });

  it('adds no tag beyond the fiftieth', () => {
    const full = Array.from({ length: maxTags }, (_, i) => `t${i}`);
    expect(commitTag(full.slice(0, 49), 'last')).toHaveLength(50);
    expect(commitTag(full, 'one-more')).toBe(full);
  });
});

describe('clampName', () => {
  it('keeps the first fifty UTF-16 code units', () => {
    expect(clampName('x'.repeat(60))).toBe('x'.repeat(50));
    expect(clampName('short')).toBe('short');
    // An emoji takes two code units.
    expect(clampName('😀'.repeat(30))).toHaveLength(50);
  });
});

describe('projectNameFor', () => {
  const files = (...paths: string[]) => paths.map(toPendingFile);
  it.each([
    ['the trimmed name', '  Bracket set ', files('/a/x.stl'), 'Bracket set'],
    ['blank name: first display name', '   ', files('/a/first.stl', '/a/second.stl'), 'first'],
    ['empty first display name: Untitled', '', files('/a/.hidden', '/a/b.stl'), 'Untitled'],
    ['no files: Untitled', '', [], 'Untitled'],
  ])('%s', (_label, nameText, pending, expected) => {
    expect(projectNameFor(nameText, pending)).toBe(expected);
  });

  it('uses an edited display name', () => {
    const [row] = files('/a/x.stl');
    expect(projectNameFor('', [{ ...row!, displayName: 'Edited' }])).toBe('Edited');
  });
});

describe('errorText', () => {
  it.each([
    ['File not found: /x', 'File not found: /x'],
    [new Error('boom'), 'boom'],
    [42, '42'],
  ])('%s', (error, text) => {
    expect(errorText(error)).toBe(text);
  });
});
