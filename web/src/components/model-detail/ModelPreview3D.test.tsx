import { render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ModelPreview3D } from './ModelPreview3D';
import { fakeFiles } from '@/testing/files';

afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe('ModelPreview3D of a mesh without triangles', () => {
  it.each([
    ['an empty STL', '/v/empty.stl', new Uint8Array(0), /^The STL file holds no triangles$/],
    ['an STL header without triangles', '/v/header.stl', new Uint8Array(84), /^The STL file holds no triangles$/],
  ])(
    'shows the failure notice for %s, with nothing uncaught',
    async (_name, path, bytes, message) => {
      fakeFiles({ [path]: bytes });
      const uncaught = vi.fn();
      window.addEventListener('error', uncaught);
      const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
      try {
        render(<ModelPreview3D filePath={path} extension="stl" />);
        const notice = await screen.findByRole('alert', {}, { timeout: 10_000 });
        expect(notice).toHaveTextContent('Preview unavailable');
        expect(notice.lastElementChild?.textContent).toMatch(message);
        expect(logged).toHaveBeenCalledWith('3D preview error:', expect.stringMatching(message));
        expect(uncaught).not.toHaveBeenCalled();
      } finally {
        window.removeEventListener('error', uncaught);
      }
    },
    20_000,
  );
});
