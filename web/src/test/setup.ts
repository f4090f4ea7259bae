// Shared set-up of the unit tests: DOM matchers and a clean DOM and storage
// after each test.
import '@testing-library/jest-dom/vitest';
import { cleanup } from '@testing-library/react';
import { afterEach } from 'vitest';

afterEach(() => {
  cleanup();
  window.localStorage.clear();
  document.documentElement.className = '';
  delete window.__KELVANE__;
});
