// Shared set-up of the unit tests: DOM matchers and a clean DOM and storage
// after each test.
import '@testing-library/jest-dom/vitest';
import { cleanup, configure } from '@testing-library/react';
import { afterEach } from 'vitest';

// findBy…/waitFor give up after 5 s instead of 1 s: a loaded machine renders slowly.
configure({ asyncUtilTimeout: 5000 });

afterEach(() => {
  cleanup();
  window.localStorage.clear();
  document.documentElement.className = '';
  delete window.__KELVANE__;
});
