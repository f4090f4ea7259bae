// The page's own version. The page shows it and compares release versions
// with it; it never asks the native side for a version.

export const appVersion = '0.1.2';
