import { describe, expect, it } from 'vitest';
import { compareVersions } from './compareVersions';

describe('compareVersions', () => {
  const cases: Array<[string, string, -1 | 0 | 1]> = [
    ['0.1.2', '0.1.2', 0],
    ['v0.1.2', '0.1.2', 0],
    ['0.1.2', 'v0.1.2', 0],
    ['0.1.2.0', '0.1.2', 0],
    ['0.1.3', '0.1.2', 1],
    ['v0.2', '0.1.2', 1],
    ['1', '0.1.2', 1],
    ['0.1.2.1', '0.1.2', 1],
    ['0.1', '0.1.2', -1],
    ['0.1.10', '0.1.9', 1],
    ['0.1.9', '0.1.10', -1],
    // A piece reads its leading digits only: "0-beta" is 0.
    ['0-beta.1.2', '0.1.2', 0],
    ['0.1.2-beta', '0.1.2', 0],
    // A capital V is not a prefix: its first piece has no digits and reads 0.
    ['V1.0.0', '0.1.2', -1],
    ['V1.0.0', '0.0.0', 0],
    // Only one leading v is dropped.
    ['vv1', '0', 0],
    // Leading blanks and a sign are allowed, as in a C integer parse.
    [' 1.0', '0.9', 1],
    ['-1', '0', -1],
    ['+2', '1', 1],
    ['', '0.0', 0],
    ['..', '0', 0],
  ];
  it.each(cases)('compareVersions(%j, %j) is %i', (a, b, want) => {
    expect(compareVersions(a, b)).toBe(want);
  });
});
