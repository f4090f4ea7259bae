import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { MemoryRouter, Route, Routes } from 'react-router';
import type { Project } from '@/lib/native/types';
import { installFakeBridge, type FakeHandler } from '@/testing/fakeBridge';
import { ProjectsPage } from './ProjectsPage';
import { makeProject } from '@/testing/projects';

function mountPage(projects: Project[], handlers: Record<string, FakeHandler> = {}) {
  const bridge = installFakeBridge({ get_projects: () => projects, ...handlers });
  render(
    <MemoryRouter initialEntries={['/projects']}>
      <Routes>
        <Route path="/projects" element={<ProjectsPage />} />
        <Route path="/projects/:id" element={<p>project page</p>} />
      </Routes>
    </MemoryRouter>,
  );
  const sent = (cmd: string) => bridge.calls.filter((c) => c.cmd === cmd).map((c) => c.args);
  return { bridge, sent };
}

const names = () => screen.queryAllByTestId('project-name').map((n) => n.textContent);
const loaded = () => waitFor(() => expect(screen.queryByTestId('projects-loading')).toBeNull());

async function openMenuItem(projectName: string, item: 'Rename' | 'Delete') {
  const card = screen.getAllByTestId('project-card').find((c) => within(c).queryByText(projectName));
  if (!card) throw new Error(`no card ${projectName}`);
  await act(async () => fireEvent.click(within(card).getByLabelText('Project actions')));
  await act(async () => fireEvent.click(within(card).getByRole('menuitem', { name: item })));
}

afterEach(() => vi.restoreAllMocks());

describe('ProjectsPage list and filter', () => {
  const list = [
    makeProject({ id: 'a', name: 'castle set', model_count: 1 }),
    makeProject({ id: 'b', name: 'Laser Signs', model_count: null }),
    makeProject({ id: 'c', name: ' spaced', model_count: 3 }),
  ];

  it('filters by name without regard to case, while the count keeps counting all', async () => {
    mountPage(list);
    await loaded();
    expect(screen.getByTestId('projects-count')).toHaveTextContent('3 projects');
    fireEvent.change(screen.getByPlaceholderText('Search projects…'), { target: { value: 'CASTLE' } });
    expect(names()).toEqual(['castle set']);
    expect(screen.getByTestId('projects-count')).toHaveTextContent('3 projects');
    fireEvent.change(screen.getByPlaceholderText('Search projects…'), { target: { value: ' s' } });
    expect(names()).toEqual(['castle set', 'Laser Signs', ' spaced']);
    fireEvent.change(screen.getByPlaceholderText('Search projects…'), { target: { value: 'nothing' } });
    expect(screen.getByText('No projects found')).toBeInTheDocument();
    expect(screen.getByText('Try a different search.')).toBeInTheDocument();
  });

  it('cards read the model count in singular, plural and absent forms', async () => {
    mountPage(list);
    await loaded();
    const metas = screen.getAllByTestId('project-meta').map((m) => m.textContent ?? '');
    expect(metas.map((m) => m.split(' · ')[0])).toEqual(['1 model', '0 models', '3 models']);
  });

  it('one project reads "1 project"; a click on the card opens its page', async () => {
    mountPage([makeProject({ id: 'only', name: 'Only' })]);
    await loaded();
    expect(screen.getByTestId('projects-count')).toHaveTextContent('1 project');
    await act(async () => fireEvent.click(screen.getByText('Only')));
    expect(screen.getByText('project page')).toBeInTheDocument();
  });

  it('a failed load shows its text in place of the empty view and logs the error', async () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    mountPage([], {
      get_projects: () => {
        throw 'database disk image is malformed';
      },
    });
    const alert = await screen.findByTestId('projects-load-error');
    expect(alert).toHaveAttribute('role', 'alert');
    expect(alert).toHaveTextContent("Couldn't load the projects");
    expect(alert).toHaveTextContent('database disk image is malformed');
    expect(screen.queryByText('No projects yet')).toBeNull();
    expect(screen.queryByPlaceholderText('Search projects…')).toBeNull();
    expect(log).toHaveBeenCalledWith('database disk image is malformed');
  });
});

describe('ProjectsPage creating', () => {
  it('a blank name is refused with a message and nothing is sent; reopening shows a clean field', async () => {
    const { sent } = mountPage([]);
    await loaded();
    await act(async () => fireEvent.click(screen.getAllByRole('button', { name: 'New Project' })[0]));
    const field = screen.getByLabelText('Project name');
    expect(field).toHaveFocus();
    fireEvent.change(field, { target: { value: '   ' } });
    await act(async () => fireEvent.keyDown(field, { key: 'Enter' }));
    expect(screen.getByText('Project name is required')).toBeInTheDocument();
    expect(sent('create_project')).toEqual([]);
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Cancel' })));
    expect(screen.queryByRole('dialog')).toBeNull();
    await act(async () => fireEvent.click(screen.getAllByRole('button', { name: 'New Project' })[0]));
    expect(screen.getByLabelText('Project name')).toHaveValue('');
    expect(screen.queryByText('Project name is required')).toBeNull();
  });

  it('sends the trimmed name and puts the new project first, hidden when the search does not match', async () => {
    const { sent } = mountPage([makeProject({ id: 'old', name: 'Old' })], {
      create_project: (args) => makeProject({ id: 'new', name: String(args.name) }),
    });
    await loaded();
    fireEvent.change(screen.getByPlaceholderText('Search projects…'), { target: { value: 'ld' } });
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'New Project' })));
    fireEvent.change(screen.getByLabelText('Project name'), { target: { value: '  Hexagons  ' } });
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Create' })));
    expect(sent('create_project')).toEqual([{ name: 'Hexagons' }]);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(names()).toEqual(['Old']);
    expect(screen.getByTestId('projects-count')).toHaveTextContent('2 projects');
    fireEvent.change(screen.getByPlaceholderText('Search projects…'), { target: { value: '' } });
    expect(names()).toEqual(['Hexagons', 'Old']);
  });

  it('a failing create shows the command text unchanged and keeps the dialog open with the name', async () => {
    mountPage([], {
      create_project: () => {
        throw 'UNIQUE constraint failed: projects.name';
      },
    });
    await loaded();
    await act(async () => fireEvent.click(screen.getAllByRole('button', { name: 'New Project' })[0]));
    const field = screen.getByLabelText('Project name');
    fireEvent.change(field, { target: { value: 'Dup' } });
    await act(async () => fireEvent.keyDown(field, { key: 'Enter' }));
    expect(await screen.findByText('UNIQUE constraint failed: projects.name')).toBeInTheDocument();
    expect(screen.getByRole('dialog')).toBeInTheDocument();
    expect(field).toHaveValue('Dup');
    fireEvent.change(field, { target: { value: 'Dup2' } });
    expect(screen.queryByText('UNIQUE constraint failed: projects.name')).toBeNull();
  });
});

describe('ProjectsPage renaming and deleting', () => {
  const list = () => [
    makeProject({ id: 'a', name: 'Alpha', model_count: 2 }),
    makeProject({ id: 'b', name: 'Beta', model_count: 1 }),
  ];

  it('a blank rename does nothing; a rename keeps the card in place with the answered count', async () => {
    const { sent } = mountPage(list(), {
      update_project: (args) => makeProject({ id: String(args.id), name: String(args.name), model_count: 5 }),
    });
    await loaded();
    await openMenuItem('Alpha', 'Rename');
    const field = screen.getByLabelText('Project name');
    expect(field).toHaveValue('Alpha');
    fireEvent.change(field, { target: { value: '  ' } });
    await act(async () => fireEvent.keyDown(field, { key: 'Enter' }));
    expect(sent('update_project')).toEqual([]);
    expect(screen.getByRole('dialog', { name: 'Rename Project' })).toBeInTheDocument();
    fireEvent.change(field, { target: { value: ' Gamma ' } });
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Save' })));
    expect(sent('update_project')).toEqual([{ id: 'a', name: 'Gamma' }]);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(names()).toEqual(['Gamma', 'Beta']);
    expect(screen.getAllByTestId('project-meta')[0].textContent).toMatch(/^5 models · /);
  });

  it('a failing rename keeps the dialog open and the list unchanged', async () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    mountPage(list(), {
      update_project: () => {
        throw 'Query returned no rows';
      },
    });
    await loaded();
    await openMenuItem('Beta', 'Rename');
    fireEvent.change(screen.getByLabelText('Project name'), { target: { value: 'Other' } });
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Save' })));
    expect(log).toHaveBeenCalledWith('Query returned no rows');
    expect(screen.getByRole('dialog', { name: 'Rename Project' })).toBeInTheDocument();
    expect(names()).toEqual(['Alpha', 'Beta']);
  });

  it('asks before deleting; declining sends nothing; deleting the last shows the empty view', async () => {
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(false);
    const { sent } = mountPage([makeProject({ id: 'a', name: 'Alpha' })]);
    await loaded();
    await openMenuItem('Alpha', 'Delete');
    expect(confirm).toHaveBeenCalledWith('Delete project "Alpha"? Its models and their files will be deleted too.');
    expect(sent('delete_project')).toEqual([]);
    expect(names()).toEqual(['Alpha']);
    confirm.mockReturnValue(true);
    await openMenuItem('Alpha', 'Delete');
    await waitFor(() => expect(screen.getByText('No projects yet')).toBeInTheDocument());
    expect(sent('delete_project')).toEqual([{ id: 'a' }]);
    expect(screen.queryByPlaceholderText('Search projects…')).toBeNull();
    expect(screen.getByTestId('projects-count')).toHaveTextContent('0 projects');
  });

  it('a failing delete keeps the project listed', async () => {
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    mountPage(list(), {
      delete_project: () => {
        throw 'Permission denied (os error 13)';
      },
    });
    await loaded();
    await openMenuItem('Beta', 'Delete');
    await waitFor(() => expect(log).toHaveBeenCalledWith('Permission denied (os error 13)'));
    expect(names()).toEqual(['Alpha', 'Beta']);
  });
});
