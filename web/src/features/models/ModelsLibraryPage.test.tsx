import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { ModelsLibraryPage } from './ModelsLibraryPage';
import { makeModel } from '@/testing/models';
import type { Model, Project } from '@/lib/native/types';
import { installFakeBridge, type FakeHandler } from '@/testing/fakeBridge';
import { makeProject } from '@/testing/projects';

// The page against a fake bridge: records every command and answers
// get_models with `models` (whatever the filter), get_projects with
// `projects` (none by default).
function mountPage(models: Model[], projects: Project[] = [], more: Record<string, FakeHandler> = {}) {
  const { calls } = installFakeBridge(
    {
      get_models: () => models,
      get_projects: () => projects,
      find_viewer: () => null,
      ...more,
    },
    { strict: true },
  );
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
    mountPage([], [], {
      get_models: () => {
        if (failing) throw 'database disk image is malformed';
        return [];
      },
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

describe('ModelsLibraryPage answers that come late', () => {
  // get_models answers each search only when the test says so.
  function mountWithHeldAnswers() {
    const held = new Map<string, { answer: (models: Model[]) => void; fail: (text: string) => void }>();
    mountPage([], [], {
      get_models: (args) =>
        new Promise<Model[]>((resolve, reject) => {
          held.set(String(args.search), { answer: resolve, fail: reject });
        }),
    });
    return held;
  }
  const typeSearch = (text: string) =>
    act(async () => fireEvent.change(screen.getByPlaceholderText('Search models…'), { target: { value: text } }));
  const files = (n: number) =>
    Array.from({ length: n }, (_, i) => makeModel({ id: `m${n}-${i}`, category: 'THREE_D' }));

  it.each([
    ['an answer', (late: { answer: (m: Model[]) => void }) => late.answer(files(5))],
    ['a failure', (late: { fail: (t: string) => void }) => late.fail('database is locked')],
  ])('%s to an earlier search, coming after the later one, leaves the later list', async (_, settleLate) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const held = mountWithHeldAnswers();
    await waitFor(() => expect(held.has('null')).toBe(true));
    await act(async () => held.get('null')!.answer([]));
    await typeSearch('a');
    await typeSearch('ab');
    await waitFor(() => expect(held.has('ab')).toBe(true));
    await act(async () => held.get('ab')!.answer(files(2)));
    await waitFor(() => expect(screen.getByTestId('library-count')).toHaveTextContent('2 files'));

    await act(async () => settleLate(held.get('a')!));
    await act(async () => new Promise((r) => setTimeout(r, 0)));
    expect(screen.getByTestId('library-count')).toHaveTextContent('2 files');
    expect(screen.queryByTestId('library-load-error')).toBeNull();
  });
});

describe("a project's card in the grid", () => {
  const models = [
    makeModel({ id: 'a', name: 'Tower', project_id: 'P', created_at: '2026-02-02T00:00:00+00:00' }),
    makeModel({ id: 'b', name: 'Gate', project_id: 'P', created_at: '2026-02-01T00:00:00+00:00' }),
  ];
  const castle = makeProject({ id: 'P', name: 'Castle Set' });

  // The grid draws the rows that fit its scrolling element's box.
  beforeEach(() => {
    vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockReturnValue(800);
    vi.spyOn(HTMLElement.prototype, 'clientWidth', 'get').mockReturnValue(1000);
  });
  afterEach(() => vi.restoreAllMocks());

  async function chooseOnProjectCard(entry: 'Edit' | 'Delete') {
    const card = await screen.findByText('Castle Set');
    const tile = card.closest('[data-testid="model-card"]') as HTMLElement;
    await act(async () => fireEvent.click(within(tile).getByLabelText('Model actions')));
    await act(async () => fireEvent.click(within(tile).getByRole('menuitem', { name: entry })));
  }

  it('"Edit" renames the project, not its model, and the card shows the new name', async () => {
    const { calls } = mountPage(models, [castle], {
      update_project: (args) => ({ ...castle, name: args.name as string }),
    });
    await chooseOnProjectCard('Edit');
    const dialog = screen.getByRole('dialog', { name: 'Rename Project' });
    const field = within(dialog).getByLabelText('Project name');
    expect(field).toHaveValue('Castle Set');
    await act(async () => fireEvent.change(field, { target: { value: '  Keep  ' } }));
    await act(async () => fireEvent.click(within(dialog).getByRole('button', { name: 'Save' })));
    expect(calls.filter((c) => c.cmd === 'update_project').map((c) => c.args)).toEqual([{ id: 'P', name: 'Keep' }]);
    expect(calls.some((c) => c.cmd === 'update_model')).toBe(false);
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(screen.getByText('Keep')).toBeInTheDocument();
  });

  it('"Delete" asks about the project and its models, sends delete_project and loads again', async () => {
    const confirm = vi.fn(() => true);
    vi.stubGlobal('confirm', confirm);
    const { calls, modelLoads } = mountPage(models, [castle], { delete_project: () => null });
    await chooseOnProjectCard('Delete');
    expect(confirm).toHaveBeenCalledWith(
      'Delete project "Castle Set"? Its models and their files will be deleted too.',
    );
    await waitFor(() => expect(modelLoads()).toHaveLength(2));
    expect(calls.filter((c) => c.cmd === 'delete_project').map((c) => c.args)).toEqual([{ id: 'P' }]);
    expect(calls.some((c) => c.cmd === 'delete_model')).toBe(false);
  });

  it('declining the prompt sends nothing', async () => {
    vi.stubGlobal(
      'confirm',
      vi.fn(() => false),
    );
    const { calls } = mountPage(models, [castle]);
    await chooseOnProjectCard('Delete');
    expect(calls.some((c) => c.cmd === 'delete_project' || c.cmd === 'delete_model')).toBe(false);
  });
});
