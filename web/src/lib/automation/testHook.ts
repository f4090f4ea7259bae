// Read-only views of page internals for the end-to-end tests. A window can be
// driven by WebDriver only in the automation build, so outside it nothing is
// exposed.

declare global {
  interface Window {
    __KELVANE_TEST__?: Record<string, unknown>;
  }
}

/**
 * Puts `value` at `window.__KELVANE_TEST__[name]` when the window is driven by
 * WebDriver; answers whether it did, so that callers keep records only then.
 */
export function exposeForAutomation(name: string, value: unknown): boolean {
  if (typeof navigator === 'undefined' || navigator.webdriver !== true) return false;
  window.__KELVANE_TEST__ ??= {};
  window.__KELVANE_TEST__[name] = value;
  return true;
}
