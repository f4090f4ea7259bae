import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { ModelsLibraryPage } from './ModelsLibraryPage';
import { makeModel } from '@/components/model-card/testModels';
import type { Model } from '@/lib/native/types';
import { installFakeBridge } from '@/components/model-card/testBridge';

// The page against a fake bridge: records every command and answers
// get_models with `models` (whatever the filter), get_projects with none.
function mountPage(models: Model[], getModels: () => Model[] = () => models) {
  const calls = installFakeBridge({
    get_models: getModels,
    get_projects: () => [],
    find_viewer: () => null,
  });
  vi.stubGlobal(
    'ResizeObserver',
    class {
      observe() {}
      unobserve() {}
      disconnect() {}
    },
  );
  render(
    <MemoryRouter>
      <ModelsLibraryPage />
    </MemoryRouter>,
  );
  const modelLoads = () => calls.filter((c) => c.cmd === 'get_models').map((c) => c.args);
  return { calls, modelLoads };
}

afterEach(() => vi.unstubAllGlobals());

describe('ModelsLibraryPage loads', () => {
  it('sends the search as typed, blanks included, and null once cleared; never a category', async () => {
    const { modelLoads } = mountPage([]);
    await waitFor(() => expect(modelLoads()).toHaveLength(1));
    expect(modelLoads()[0]).toEqual({
      category: null,
      extension: null,
      projectId: null,
      tagId: null,
      search: null,
      makerCategory: null,
    });
    const field = screen.getByPlaceholderText('Search models…');
    await act(async () => fireEvent.change(field, { target: { value: '  ' } }));
    await act(async () => fireEvent.click(screen.getByLabelText('Clear search')));
    await waitFor(() => expect(modelLoads()).toHaveLength(3));
    expect(modelLoads().map((a) => a.search)).toEqual([null, '  ', null]);
    expect(modelLoads().every((a) => a.category === null)).toBe(true);
  });

  it('a category click, even on the current entry, and a format toggle each load again with the filter', async () => {
    const { modelLoads } = mountPage([]);
    await waitFor(() => expect(modelLoads()).toHaveLength(1));
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Tools' })));
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Tools' })));
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Format' })));
    await act(async () => fireEvent.click(screen.getByRole('button', { name: '.obj' })));
    await waitFor(() => expect(modelLoads()).toHaveLength(4));
    expect(modelLoads().map((a) => [a.makerCategory, a.extension])).toEqual([
      [null, null],
      ['replacement', null],
      ['replacement', null],
      ['replacement', 'obj'],
    ]);
  });

  it('counts only the models of the current type, never OTHER, per entry and per file', async () => {
    const models = [
      makeModel({ id: 'a', category: 'THREE_D', project_id: 'P' }),
      makeModel({ id: 'b', category: 'THREE_D', project_id: 'P' }),
      makeModel({ id: 'c', category: 'THREE_D' }),
      makeModel({ id: 'd', category: 'OTHER', extension: 'zip' }),
      makeModel({ id: 'e', category: 'LASER_VECTOR', extension: 'svg' }),
    ];
    mountPage(models);
    await waitFor(() => expect(screen.getByTestId('library-count')).toHaveTextContent('2 projects · 3 files'));
    await act(async () => fireEvent.click(screen.getByRole('button', { name: /Laser & Cut Models/ })));
    await waitFor(() => expect(screen.getByTestId('library-count')).toHaveTextContent('1 project · 1 file'));
  });

  it('an empty answer shows "No models found" with its upload button', async () => {
    mountPage([]);
    expect(screen.getByTestId('library-loading').children).toHaveLength(8);
    await waitFor(() => expect(screen.getByText('No models found')).toBeInTheDocument());
    expect(screen.getByText('Upload your first 3D or laser file.')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Upload Model' })).toBeInTheDocument();
  });

  it('a failed load shows the engine\'s text in place of "No models found"; the next good load clears it', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    let failing = true;
    mountPage([], () => {
      if (failing) throw 'database disk image is malformed';
      return [];
    });
    const alert = await screen.findByTestId('library-load-error');
    expect(alert).toHaveAttribute('role', 'alert');
    expect(alert).toHaveTextContent("Couldn't load the library");
    expect(alert).toHaveTextContent('database disk image is malformed');
    expect(screen.queryByText('No models found')).toBeNull();

    failing = false;
    await act(async () => fireEvent.change(screen.getByPlaceholderText('Search models…'), { target: { value: 'x' } }));
    await waitFor(() => expect(screen.getByText('No models found')).toBeInTheDocument());
    expect(screen.queryByTestId('library-load-error')).toBeNull();
  });
});
