import { describe, expect, it } from 'vitest';
import { clampName, projectNameFor } from './wizardFields';
import { failureText as errorText } from '@/lib/format/failureText';
import { toPendingFile } from './pendingFiles';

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
