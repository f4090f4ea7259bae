import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { MemoryRouter, Route, Routes, useNavigate } from 'react-router';
import type { Model } from '@/lib/native/types';
import { makeModel } from '@/testing/models';
import { installFakeBridge, type FakeHandler } from '@/testing/fakeBridge';
import { ProjectPage } from './ProjectPage';
import { resetProjectNotes } from './projectNotes';
import { makeProject } from '@/testing/projects';

interface Seed {
  notes?: string;
  models?: Model[];
  folderPath?: string | null;
  viewer?: string | null;
}

function mountPage(seed: Seed = {}, handlers: Record<string, FakeHandler> = {}) {
  const project = makeProject({
    id: 'p1',
    name: 'Castle Set',
    folder_path: seed.folderPath === undefined ? '/vault/projects/p1' : seed.folderPath,
  });
  const bridge = installFakeBridge({
    find_viewer: () => seed.viewer ?? null,
    get_project: () => project,
    get_project_models: () => seed.models ?? [],
    get_project_notes: () => seed.notes ?? '',
    ...handlers,
  });
  render(
    <MemoryRouter initialEntries={['/projects/p1']}>
      <Routes>
        <Route path="/projects" element={<p>projects list</p>} />
        <Route path="/projects/:id" element={<ProjectPage />} />
      </Routes>
    </MemoryRouter>,
  );
  const sent = (cmd: string) => bridge.calls.filter((c) => c.cmd === cmd).map((c) => c.args);
  return { bridge, sent };
}

// Goes to `path` from anywhere in the page, as the sidebar and the cards do.
function GoTo({ path }: { path: string }) {
  const navigate = useNavigate();
  return (
    <button type="button" onClick={() => navigate(path)}>
      go {path}
    </button>
  );
}

interface HeldSave {
  projectId: string;
  notes: string;
  finish: () => void;
  fail: (error: unknown) => void;
}

// Two projects whose notes live in `db` as the database would keep them: a
// save lands when the test finishes it (`held`), or at once with `landAtOnce`.
function mountTwoProjects(db: Record<string, string>, { landAtOnce = true } = {}) {
  const held: HeldSave[] = [];
  const bridge = installFakeBridge({
    find_viewer: () => null,
    get_project: (args) => makeProject({ id: String(args.id), name: `Project ${String(args.id)}` }),
    get_project_models: () => [],
    get_project_notes: (args) => db[String(args.projectId)] ?? '',
    set_project_notes: (args) => {
      const projectId = String(args.projectId);
      const notes = String(args.notes);
      if (landAtOnce) {
        db[projectId] = notes;
        return null;
      }
      return new Promise((resolve, reject) =>
        held.push({
          projectId,
          notes,
          finish: () => {
            db[projectId] = notes;
            resolve(null);
          },
          fail: reject,
        }),
      );
    },
  });
  render(
    <MemoryRouter initialEntries={['/projects/p1']}>
      <GoTo path="/projects" />
      <GoTo path="/projects/p1" />
      <GoTo path="/projects/p2" />
      <Routes>
        <Route path="/projects" element={<p>projects list</p>} />
        <Route path="/projects/:id" element={<ProjectPage />} />
      </Routes>
    </MemoryRouter>,
  );
  const saves = () =>
    bridge.calls
      .filter((c) => c.cmd === 'set_project_notes')
      .map((c) => `${String(c.args.projectId)}:${String(c.args.notes)}`);
  return { held, saves };
}

// With fake timers: lets the page's commands answer and React render.
const settle = () => act(async () => vi.advanceTimersByTimeAsync(0));
const go = async (path: string) => {
  await act(async () => fireEvent.click(screen.getByRole('button', { name: `go ${path}` })));
  await settle();
};
const type = (text: string) => fireEvent.change(screen.getByTestId('notes-text'), { target: { value: text } });
const title = () => screen.queryByTestId('project-title')?.textContent ?? null;

const shown = () => screen.findByTestId('project-page');
const status = () => screen.queryByTestId('notes-status')?.textContent ?? null;

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  resetProjectNotes();
});

describe('ProjectPage loading', () => {
  it('loads the three answers with the route id and shows name, file count and folder button', async () => {
    const { sent } = mountPage({
      models: [makeModel({ id: 'a', name: 'Tower', extension: 'txt', category: 'OTHER' })],
    });
    await shown();
    expect(sent('get_project')).toEqual([{ id: 'p1' }]);
    expect(sent('get_project_models')).toEqual([{ projectId: 'p1' }]);
    expect(sent('get_project_notes')).toEqual([{ projectId: 'p1' }]);
    expect(screen.getByTestId('project-title')).toHaveTextContent('Castle Set');
    expect(screen.getByTestId('project-file-count')).toHaveTextContent('1 file');
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Open Folder' })));
    expect(sent('open_project_folder')).toEqual([{ projectId: 'p1' }]);
  });

  it('with no models: "0 files", the empty view, and no folder button without a folder path', async () => {
    mountPage({ folderPath: null });
    await shown();
    expect(screen.getByTestId('project-file-count')).toHaveTextContent('0 files');
    expect(screen.getByText('No files yet')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Open Folder' })).toBeNull();
  });

  it.each(['get_project', 'get_project_models', 'get_project_notes'])(
    'a failing %s leads to the projects list',
    async (cmd) => {
      const log = vi.spyOn(console, 'error').mockImplementation(() => {});
      mountPage(
        {},
        {
          [cmd]: () => {
            throw 'Query returned no rows';
          },
        },
      );
      expect(await screen.findByText('projects list')).toBeInTheDocument();
      expect(log).toHaveBeenCalledWith('Query returned no rows');
    },
  );
});

describe('ProjectPage notes', () => {
  it('a project with notes opens unfolded with "Saved"; one without opens folded without it', async () => {
    mountPage({ notes: 'PLA, 0.2 mm' });
    await shown();
    expect(screen.getByTestId('notes-text')).toHaveValue('PLA, 0.2 mm');
    expect(status()).toBe('Saved');
  });

  it('a project without notes opens folded and shows no status', async () => {
    mountPage();
    await shown();
    expect(screen.queryByTestId('notes-text')).toBeNull();
    expect(status()).toBeNull();
    await act(async () => fireEvent.click(screen.getByTestId('notes-toggle')));
    expect(screen.getByTestId('notes-text')).toBeInTheDocument();
  });

  it('typing within a second sends one save of the last text; clearing saves the empty text', async () => {
    const { sent } = mountPage({ notes: 'x' });
    await shown();
    vi.useFakeTimers();
    const area = screen.getByTestId('notes-text');
    for (const text of ['xa', 'xab', 'xabc']) {
      fireEvent.change(area, { target: { value: text } });
      await act(async () => vi.advanceTimersByTime(300));
    }
    expect(sent('set_project_notes')).toEqual([]);
    await act(async () => vi.advanceTimersByTimeAsync(1000));
    expect(sent('set_project_notes')).toEqual([{ projectId: 'p1', notes: 'xabc' }]);
    expect(status()).toBe('Saved');
    fireEvent.change(area, { target: { value: '' } });
    await act(async () => vi.advanceTimersByTimeAsync(1000));
    expect(sent('set_project_notes')).toHaveLength(2);
    expect(sent('set_project_notes')[1]).toEqual({ projectId: 'p1', notes: '' });
    expect(status()).toBeNull();
  });

  it('shows "Saving…" from the first keystroke until the save has succeeded, never "Saved" before', async () => {
    let finish: () => void = () => {};
    mountPage(
      { notes: 'kept' },
      {
        set_project_notes: () => new Promise((resolve) => (finish = () => resolve(null))),
      },
    );
    await shown();
    expect(status()).toBe('Saved');
    vi.useFakeTimers();
    const seen: (string | null)[] = [];
    for (const text of ['kept ', 'kept a', 'kept ab']) {
      type(text);
      seen.push(status());
      await act(async () => vi.advanceTimersByTimeAsync(300));
      seen.push(status());
    }
    await act(async () => vi.advanceTimersByTimeAsync(1000));
    seen.push(status());
    expect(seen).toEqual(Array(7).fill('Saving…'));
    await act(async () => finish());
    expect(status()).toBe('Saved');
  });

  it('a failed save shows "Not saved" with the command\'s text and keeps the text; the next edit tries again', async () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    const answers: ((ok: boolean) => void)[] = [];
    const { sent } = mountPage(
      { notes: 'kept' },
      {
        set_project_notes: () =>
          new Promise((resolve, reject) =>
            answers.push((ok) => (ok ? resolve(null) : reject('attempt to write a readonly database'))),
          ),
      },
    );
    await shown();
    vi.useFakeTimers();
    type('changed');
    await act(async () => vi.advanceTimersByTimeAsync(1000));
    expect(status()).toBe('Saving…');
    await act(async () => answers[0](false));
    expect(status()).toBe('Not saved: attempt to write a readonly database');
    expect(screen.getByTestId('notes-status')).toHaveAttribute('role', 'alert');
    expect(screen.getByTestId('notes-text')).toHaveValue('changed');
    expect(log).toHaveBeenCalledWith('attempt to write a readonly database');
    type('changed again');
    expect(status()).toBe('Saving…');
    await act(async () => vi.advanceTimersByTimeAsync(1000));
    await act(async () => answers[1](true));
    expect(sent('set_project_notes').map((a) => a.notes)).toEqual(['changed', 'changed again']);
    expect(status()).toBe('Saved');
  });

  it('leaving the page does not cancel a scheduled save', async () => {
    const { sent } = mountPage({ notes: '' });
    await shown();
    vi.useFakeTimers();
    await act(async () => fireEvent.click(screen.getByTestId('notes-toggle')));
    fireEvent.change(screen.getByTestId('notes-text'), { target: { value: 'last words' } });
    await act(async () => fireEvent.click(screen.getByLabelText('Back to projects')));
    expect(screen.getByText('projects list')).toBeInTheDocument();
    await act(async () => vi.advanceTimersByTimeAsync(1000));
    expect(sent('set_project_notes')).toEqual([{ projectId: 'p1', notes: 'last words' }]);
  });
});

describe('ProjectPage notes on leaving and coming back', () => {
  it('leaving with a save scheduled sends it at once; coming back shows it and the next edit keeps both parts', async () => {
    const db: Record<string, string> = { p1: 'Alpha notes one' };
    const { saves } = mountTwoProjects(db);
    await shown();
    vi.useFakeTimers();
    type('Alpha notes one two');
    await act(async () => vi.advanceTimersByTimeAsync(100));
    await go('/projects');
    expect(saves()).toEqual(['p1:Alpha notes one two']);
    await go('/projects/p1');
    expect(screen.getByTestId('notes-text')).toHaveValue('Alpha notes one two');
    expect(status()).toBe('Saved');
    type('Alpha notes one two three');
    await act(async () => vi.advanceTimersByTimeAsync(1000));
    expect(db.p1).toBe('Alpha notes one two three');
  });

  it('coming back while the save is under way shows the text being saved and "Saving…" until it lands', async () => {
    const db: Record<string, string> = { p1: 'old' };
    const { held } = mountTwoProjects(db, { landAtOnce: false });
    await shown();
    vi.useFakeTimers();
    type('new text');
    await act(async () => vi.advanceTimersByTimeAsync(1000));
    expect(held.map((h) => h.notes)).toEqual(['new text']);
    await go('/projects');
    await go('/projects/p1');
    expect(db.p1).toBe('old');
    expect(screen.getByTestId('notes-text')).toHaveValue('new text');
    expect(status()).toBe('Saving…');
    await act(async () => held[0].finish());
    expect(status()).toBe('Saved');
    expect(held).toHaveLength(1);
  });

  it("two projects typed in turn keep each one's text in its own project", async () => {
    const db: Record<string, string> = { p1: 'first', p2: 'second' };
    mountTwoProjects(db);
    await shown();
    vi.useFakeTimers();
    type('first +1');
    await go('/projects/p2');
    expect(title()).toBe('Project p2');
    expect(screen.getByTestId('notes-text')).toHaveValue('second');
    type('second +2');
    await go('/projects/p1');
    expect(title()).toBe('Project p1');
    expect(screen.getByTestId('notes-text')).toHaveValue('first +1');
    await go('/projects/p2');
    expect(screen.getByTestId('notes-text')).toHaveValue('second +2');
    await act(async () => vi.advanceTimersByTimeAsync(1000));
    expect(db).toEqual({ p1: 'first +1', p2: 'second +2' });
  });

  it('leaving after a failed save tries once more; coming back shows the unsaved text and "Not saved"', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const db: Record<string, string> = { p1: 'stored' };
    const { held, saves } = mountTwoProjects(db, { landAtOnce: false });
    await shown();
    vi.useFakeTimers();
    type('unsaved');
    await act(async () => vi.advanceTimersByTimeAsync(1000));
    await act(async () => held[0].fail('disk I/O error'));
    await go('/projects');
    expect(saves()).toEqual(['p1:unsaved', 'p1:unsaved']);
    await act(async () => held[1].fail('disk I/O error'));
    await go('/projects/p1');
    expect(screen.getByTestId('notes-text')).toHaveValue('unsaved');
    expect(status()).toBe('Not saved: disk I/O error');
  });
});

describe('ProjectPage models', () => {
  const models = () => [
    makeModel({ id: 'a', name: 'Readme', extension: 'txt', category: 'OTHER' }),
    makeModel({ id: 'b', name: 'Sign', extension: 'svg', category: 'LASER_VECTOR' }),
    makeModel({ id: 'c', name: 'Tower', extension: 'STL' }),
  ];
  const card = (id: string) => {
    const found = screen.getAllByTestId('model-card').find((c) => c.dataset.modelId === id);
    if (!found) throw new Error(`no card ${id}`);
    return found;
  };
  const menuItems = async (id: string) => {
    await act(async () => fireEvent.click(within(card(id)).getByLabelText('Model actions')));
    const items = within(card(id))
      .getAllByRole('menuitem')
      .map((i) => i.textContent);
    await act(async () => fireEvent.click(within(card(id)).getByLabelText('Model actions')));
    return items;
  };

  it('offers the viewer only for 3D models when a viewer was found', async () => {
    mountPage({ models: models(), viewer: '/Applications/Fennick Viewer.app' });
    await shown();
    await waitFor(async () => expect(await menuItems('c')).toContain('Open in Fennick Viewer'));
    expect(await menuItems('b')).not.toContain('Open in Fennick Viewer');
    expect(await menuItems('c')).not.toContain('Edit');
  });

  it('offers no viewer when find_viewer answers null', async () => {
    mountPage({ models: models(), viewer: null });
    await shown();
    expect(await menuItems('c')).toEqual(['Open file', 'Delete']);
  });

  it('deleting the selected model closes the panel; deleting another leaves it open', async () => {
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(true);
    const { sent } = mountPage({ models: models() });
    await shown();
    await act(async () => fireEvent.click(card('a')));
    expect(card('a').dataset.selected).toBe('true');
    expect(screen.getByRole('heading', { name: 'Readme', level: 2 })).toBeInTheDocument();

    await act(async () => fireEvent.click(within(card('b')).getByLabelText('Model actions')));
    await act(async () => fireEvent.click(within(card('b')).getByRole('menuitem', { name: 'Delete' })));
    expect(confirm).toHaveBeenLastCalledWith('Delete "Sign" permanently?');
    await waitFor(() => expect(screen.getByTestId('project-file-count')).toHaveTextContent('2 files'));
    expect(screen.getByRole('heading', { name: 'Readme', level: 2 })).toBeInTheDocument();

    await act(async () => fireEvent.click(within(card('a')).getByLabelText('Model actions')));
    await act(async () => fireEvent.click(within(card('a')).getByRole('menuitem', { name: 'Delete' })));
    await waitFor(() => expect(screen.getByTestId('project-file-count')).toHaveTextContent('1 file'));
    expect(screen.queryByRole('heading', { name: 'Readme', level: 2 })).toBeNull();
    expect(sent('delete_model')).toEqual([{ id: 'b' }, { id: 'a' }]);
  });

  it('a declined delete sends nothing; a second click on the selected card clears the selection', async () => {
    vi.spyOn(window, 'confirm').mockReturnValue(false);
    const { sent } = mountPage({ models: models() });
    await shown();
    await act(async () => fireEvent.click(within(card('a')).getByLabelText('Model actions')));
    await act(async () => fireEvent.click(within(card('a')).getByRole('menuitem', { name: 'Delete' })));
    expect(sent('delete_model')).toEqual([]);
    await act(async () => fireEvent.click(card('a')));
    expect(card('a').dataset.selected).toBe('true');
    await act(async () => fireEvent.click(card('a')));
    expect(card('a').dataset.selected).toBe('false');
  });

  it('"Open file" reveals the stored file', async () => {
    const { sent } = mountPage({ models: models() });
    await shown();
    await act(async () => fireEvent.click(within(card('a')).getByLabelText('Model actions')));
    await act(async () => fireEvent.click(within(card('a')).getByRole('menuitem', { name: 'Open file' })));
    expect(sent('open_in_explorer')).toEqual([{ path: models()[0].file_path }]);
  });
});

describe('ProjectPage route changes', () => {
  it('loads again for a new id and drops the late answers of the old one', async () => {
    let answerFirst: (p: unknown) => void = () => {};
    const bridge = installFakeBridge({
      find_viewer: () => null,
      get_project: (args) =>
        args.id === 'p1'
          ? new Promise((resolve) => (answerFirst = resolve))
          : makeProject({ id: 'p2', name: 'Second' }),
      get_project_models: () => [],
      get_project_notes: (args) => (args.projectId === 'p1' ? 'first notes' : ''),
    });
    function Jump() {
      const navigate = useNavigate();
      return (
        <button type="button" onClick={() => navigate('/projects/p2')}>
          jump
        </button>
      );
    }
    render(
      <MemoryRouter initialEntries={['/projects/p1']}>
        <Jump />
        <Routes>
          <Route path="/projects/:id" element={<ProjectPage />} />
        </Routes>
      </MemoryRouter>,
    );
    await waitFor(() => expect(bridge.calls.some((c) => c.cmd === 'get_project')).toBe(true));
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'jump' })));
    await waitFor(() => expect(screen.getByTestId('project-title')).toHaveTextContent('Second'));
    await act(async () => answerFirst(makeProject({ id: 'p1', name: 'First' })));
    expect(screen.getByTestId('project-title')).toHaveTextContent('Second');
    expect(screen.queryByTestId('notes-text')).toBeNull();
    expect(status()).toBeNull();
  });
});
