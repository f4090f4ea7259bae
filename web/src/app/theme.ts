// The page's light or dark look, kept in local storage under "theme".

export type Theme = 'light' | 'dark';

export const THEME_KEY = 'theme';

/**
 * The stored value, or "light" when there is none. A stored value other than
 * "light" or "dark" is kept as it is (it shows the light look).
 */
export function readTheme(): string {
  try {
    return window.localStorage.getItem(THEME_KEY) ?? 'light';
  } catch {
    return 'light';
  }
}

/** Sets or clears the class "dark" on the root element and stores the value. */
export function applyTheme(theme: string): void {
  document.documentElement.classList.toggle('dark', theme === 'dark');
  try {
    window.localStorage.setItem(THEME_KEY, theme);
  } catch {
    // Storage unavailable: the look still changes for this run.
  }
}

/** "light" becomes "dark"; every other value becomes "light". */
export function nextTheme(theme: string): Theme {
  return theme === 'light' ? 'dark' : 'light';
}
