// Ordering of release version texts: dot-separated numbers with an optional
// leading lower-case "v".

// Reads a piece the way a C-style integer parse does: leading white space and
// a sign allowed, then the leading digits; anything else after them ignored,
// no digits at all counting 0.
function pieceValue(piece: string): number {
  const match = /^\s*([+-]?)(\d+)/.exec(piece);
  if (!match) return 0;
  const value = Number(match[2]);
  return match[1] === '-' ? -value : value;
}

function pieces(version: string): number[] {
  const bare = version.startsWith('v') ? version.slice(1) : version;
  return bare.split('.').map(pieceValue);
}

/**
 * 1 when `a` is newer than `b`, -1 when older, 0 when equal. Missing
 * positions count 0, so "0.1.2" equals "0.1.2.0".
 */
export function compareVersions(a: string, b: string): -1 | 0 | 1 {
  const pa = pieces(a);
  const pb = pieces(b);
  const length = Math.max(pa.length, pb.length);
  for (let i = 0; i < length; i++) {
    const x = pa[i] ?? 0;
    const y = pb[i] ?? 0;
    if (x !== y) return x > y ? 1 : -1;
  }
  return 0;
}
