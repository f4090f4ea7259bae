// Every user action whose command can fail, run in the frame's notice
// provider against a fake bridge whose command rejects: each shows its notice
// with the command's text, writes its console line, and nothing on the page
// changes as if the action had succeeded.

import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import type { ReactNode } from 'react';
import { MemoryRouter, Route, Routes } from 'react-router';
import type { Model } from '@/lib/native/types';
import { makeModel } from '@/testing/models';
import { installFakeBridge, type FakeHandler } from '@/testing/fakeBridge';
import { FailureNoticeProvider } from '@/components/failure-notice/FailureNoticeProvider';
import { ModelsLibraryPage } from '@/features/models/ModelsLibraryPage';
import { ProjectsPage } from '@/features/projects/ProjectsPage';
import { ProjectPage } from '@/features/projects/ProjectPage';
import { SettingsPage } from '@/features/settings/SettingsPage';
import { AboutPage } from '@/features/about/AboutPage';
import { makeProject } from '@/testing/projects';

const READ_ONLY = 'attempt to write a readonly database';
const NO_FOLDER_APP = 'No application is set to open folders';

const bracket: Model = makeModel({ id: 'm1', name: 'Shelf Bracket' });
const castle = makeProject({ id: 'P', name: 'Castle Set' });
const castleModel: Model = makeModel({ id: 'c1', name: 'Tower', project_id: 'P' });

const rejecting =
  (text: string): FakeHandler =>
  () => {
    throw text;
  };

function inFrame(ui: ReactNode, path: string) {
  render(
    <MemoryRouter initialEntries={[path]}>
      <FailureNoticeProvider>
        <Routes>
          <Route path="/models" element={ui} />
          <Route path="/projects" element={path === '/projects' ? ui : <p>projects list</p>} />
          <Route path="/projects/:id" element={ui} />
          <Route path="/settings" element={ui} />
          <Route path="/about" element={ui} />
        </Routes>
      </FailureNoticeProvider>
    </MemoryRouter>,
  );
}

async function chooseOnCard(title: string, entry: string) {
  const tile = (await screen.findByText(title)).closest('[data-testid="model-card"]') as HTMLElement;
  await act(async () => fireEvent.click(within(tile).getByLabelText('Model actions')));
  await act(async () => fireEvent.click(within(tile).getByRole('menuitem', { name: entry })));
}

async function chooseOnProject(entry: string) {
  await screen.findByText('Castle Set');
  await act(async () => fireEvent.click(screen.getByLabelText('Project actions')));
  await act(async () => fireEvent.click(screen.getByRole('menuitem', { name: entry })));
}

async function click(name: string | RegExp) {
  await act(async () => fireEvent.click(screen.getByRole('button', { name })));
}

// The library with one solo model and one project's card.
function library(handlers: Record<string, FakeHandler>) {
  installFakeBridge({
    get_models: () => [bracket, castleModel],
    get_projects: () => [castle],
    find_viewer: () => '/Applications/Fennick Viewer.app',
    get_model_tags: () => [],
    get_tags: () => [],
    ...handlers,
  });
  inFrame(<ModelsLibraryPage />, '/models');
}

// The Edit Model dialog of the solo model with a new name, a new tag and a
// new cover picture, saved.
async function editAndSave() {
  await chooseOnCard('Shelf Bracket', 'Edit');
  const dialog = await screen.findByRole('dialog', { name: 'Edit Model' });
  await act(async () =>
    fireEvent.change(within(dialog).getByLabelText('Name'), { target: { value: 'Shelf Bracket v2' } }),
  );
  const tagField = within(dialog).getByPlaceholderText('Add tags… (Enter or comma)');
  await act(async () => fireEvent.change(tagField, { target: { value: 'resin' } }));
  await act(async () => fireEvent.keyDown(tagField, { key: 'Enter' }));
  await act(async () => fireEvent.click(within(dialog).getByTestId('edit-cover')));
  await within(dialog).findByText(/New image selected/);
  await act(async () => fireEvent.click(within(dialog).getByRole('button', { name: 'Save' })));
}

const editHandlers = (failing: string): Record<string, FakeHandler> => ({
  'plugin:dialog|open': () => '/home/u/cover.png',
  update_model: () => ({ ...bracket, name: 'Shelf Bracket v2' }),
  create_tag: (args) => ({ id: 't-new', name: args.name }),
  set_model_tags: () => null,
  import_cover_image: () => '/vault/images/m1.png',
  [failing]: rejecting(READ_ONLY),
});

// The edit failed: the dialog is still open with what was typed, and the card keeps its name.
async function editNotSaved() {
  const dialog = screen.getByRole('dialog', { name: 'Edit Model' });
  expect(within(dialog).getByLabelText('Name')).toHaveValue('Shelf Bracket v2');
  expect(within(dialog).getByText('#resin')).toBeInTheDocument();
  const card = screen.getAllByTestId('model-card').find((c) => within(c).queryByText('Shelf Bracket') !== null);
  expect(card).toBeDefined();
}

interface Case {
  name: string;
  start: () => void;
  act: () => Promise<void>;
  subject: string;
  detail: string;
  consoleLabel?: string;
  unchanged: () => Promise<void> | void;
}

const cases: Case[] = [
  {
    name: 'deleting a model from its card',
    start: () => library({ delete_model: rejecting(READ_ONLY) }),
    act: () => chooseOnCard('Shelf Bracket', 'Delete'),
    subject: 'Couldn\'t delete "Shelf Bracket"',
    detail: READ_ONLY,
    unchanged: () => expect(screen.getByText('Shelf Bracket')).toBeInTheDocument(),
  },
  {
    name: 'deleting a project from its card in the library',
    start: () => library({ delete_project: rejecting(READ_ONLY) }),
    act: () => chooseOnCard('Castle Set', 'Delete'),
    subject: 'Couldn\'t delete "Castle Set"',
    detail: READ_ONLY,
    unchanged: () => expect(screen.getByText('Castle Set')).toBeInTheDocument(),
  },
  {
    name: 'renaming a project from its card in the library',
    start: () => library({ update_project: rejecting(READ_ONLY) }),
    act: async () => {
      await chooseOnCard('Castle Set', 'Edit');
      const dialog = screen.getByRole('dialog', { name: 'Rename Project' });
      await act(async () =>
        fireEvent.change(within(dialog).getByLabelText('Project name'), { target: { value: 'Keep' } }),
      );
      await act(async () => fireEvent.click(within(dialog).getByRole('button', { name: 'Save' })));
    },
    subject: 'Couldn\'t rename "Castle Set"',
    detail: READ_ONLY,
    unchanged: () => {
      const dialog = screen.getByRole('dialog', { name: 'Rename Project' });
      expect(within(dialog).getByLabelText('Project name')).toHaveValue('Keep');
      expect(screen.getAllByText('Castle Set').length).toBeGreaterThan(0);
    },
  },
  {
    name: '"Open file" on a card',
    start: () => library({ open_in_explorer: rejecting(NO_FOLDER_APP) }),
    act: () => chooseOnCard('Shelf Bracket', 'Open file'),
    subject: 'Couldn\'t open "Shelf Bracket"',
    detail: NO_FOLDER_APP,
    unchanged: () => expect(screen.getByText('Shelf Bracket')).toBeInTheDocument(),
  },
  {
    name: 'opening a model in the viewer',
    start: () => library({ open_in_viewer: rejecting('Fennick Viewer is not installed') }),
    act: () => chooseOnCard('Shelf Bracket', 'Open in Fennick Viewer'),
    subject: 'Couldn\'t open "Shelf Bracket" in the viewer',
    detail: 'Fennick Viewer is not installed',
    consoleLabel: 'Open in viewer failed:',
    unchanged: () => expect(screen.getByText('Shelf Bracket')).toBeInTheDocument(),
  },
  ...(
    [
      ['update_model', 'Couldn\'t save the changes to "Shelf Bracket"'],
      ['create_tag', 'Couldn\'t create the tag "resin"'],
      ['set_model_tags', "Couldn't save the tags"],
      ['import_cover_image', "Couldn't save the cover picture"],
    ] as const
  ).map(([failing, subject]): Case => ({
    name: `saving the Edit Model dialog when ${failing} fails`,
    start: () => library(editHandlers(failing)),
    act: editAndSave,
    subject,
    detail: READ_ONLY,
    unchanged: editNotSaved,
  })),
  {
    name: "choosing a model's cover picture",
    start: () => library({ 'plugin:dialog|open': rejecting('the open panel is not available') }),
    act: async () => {
      await chooseOnCard('Shelf Bracket', 'Edit');
      const dialog = await screen.findByRole('dialog', { name: 'Edit Model' });
      await act(async () => fireEvent.click(within(dialog).getByTestId('edit-cover')));
    },
    subject: "Couldn't open the file picker",
    detail: 'the open panel is not available',
    unchanged: () => {
      const dialog = screen.getByRole('dialog', { name: 'Edit Model' });
      expect(within(dialog).getByText('Click to set cover image')).toBeInTheDocument();
      expect(within(dialog).queryByText(/New image selected/)).toBeNull();
    },
  },
  {
    name: "the import wizard's Browse",
    start: () => library({ 'plugin:dialog|open': rejecting('the open panel is not available') }),
    act: async () => {
      await screen.findByText('Shelf Bracket');
      await click('Upload');
      await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Browse' })));
    },
    subject: "Couldn't open the file picker",
    detail: 'the open panel is not available',
    unchanged: () => expect(screen.getByRole('button', { name: 'Browse' })).toBeInTheDocument(),
  },
  {
    name: 'deleting a project from the projects list',
    start: () => {
      installFakeBridge({ get_projects: () => [castle], delete_project: rejecting(READ_ONLY) });
      inFrame(<ProjectsPage />, '/projects');
    },
    act: () => chooseOnProject('Delete'),
    subject: 'Couldn\'t delete "Castle Set"',
    detail: READ_ONLY,
    unchanged: () => expect(screen.getByText('Castle Set')).toBeInTheDocument(),
  },
  {
    name: 'renaming a project from the projects list',
    start: () => {
      installFakeBridge({ get_projects: () => [castle], update_project: rejecting(READ_ONLY) });
      inFrame(<ProjectsPage />, '/projects');
    },
    act: async () => {
      await chooseOnProject('Rename');
      const dialog = screen.getByRole('dialog', { name: 'Rename Project' });
      await act(async () =>
        fireEvent.change(within(dialog).getByLabelText('Project name'), { target: { value: 'Keep' } }),
      );
      await act(async () => fireEvent.keyDown(within(dialog).getByLabelText('Project name'), { key: 'Enter' }));
    },
    subject: 'Couldn\'t rename "Castle Set"',
    detail: READ_ONLY,
    unchanged: () => {
      expect(within(screen.getByRole('dialog', { name: 'Rename Project' })).getByLabelText('Project name')).toHaveValue(
        'Keep',
      );
      expect(within(screen.getByTestId('projects-grid')).getByText('Castle Set')).toBeInTheDocument();
    },
  },
  {
    name: '"Open Folder" on a project\'s page',
    start: () => {
      installFakeBridge({
        find_viewer: () => null,
        get_project: () => castle,
        get_project_models: () => [castleModel],
        get_project_notes: () => '',
        open_project_folder: rejecting(NO_FOLDER_APP),
      });
      inFrame(<ProjectPage />, '/projects/P');
    },
    act: async () => {
      await screen.findByTestId('project-page');
      await click('Open Folder');
    },
    subject: "Couldn't open the folder",
    detail: NO_FOLDER_APP,
    unchanged: () => expect(screen.getByTestId('project-page')).toBeInTheDocument(),
  },
  {
    name: "deleting a model on a project's page",
    start: () => {
      installFakeBridge({
        find_viewer: () => null,
        get_project: () => castle,
        get_project_models: () => [castleModel],
        get_project_notes: () => '',
        delete_model: rejecting(READ_ONLY),
      });
      inFrame(<ProjectPage />, '/projects/P');
    },
    act: () => chooseOnCard('Tower', 'Delete'),
    subject: 'Couldn\'t delete "Tower"',
    detail: READ_ONLY,
    unchanged: () => {
      expect(screen.getByText('Tower')).toBeInTheDocument();
      expect(screen.getByTestId('project-file-count')).toHaveTextContent('1 file');
    },
  },
  {
    name: "opening a project that can't be read",
    start: () => {
      installFakeBridge({
        find_viewer: () => null,
        get_project: rejecting('Query returned no rows'),
        get_project_models: () => [],
        get_project_notes: () => '',
      });
      inFrame(<ProjectPage />, '/projects/gone');
    },
    act: async () => {
      await screen.findByText('projects list');
    },
    subject: "Couldn't open the project",
    detail: 'Query returned no rows',
    unchanged: () => expect(screen.queryByTestId('project-page')).toBeNull(),
  },
  {
    name: 'the settings page\'s "Open in Explorer"',
    start: () => {
      installFakeBridge({
        get_vault_path: () => '/home/u/Documents/Kelvane',
        open_in_explorer: rejecting(NO_FOLDER_APP),
      });
      inFrame(<SettingsPage theme="light" onThemeToggle={() => {}} />, '/settings');
    },
    act: async () => {
      await screen.findByText('/home/u/Documents/Kelvane');
      await click('Open in Explorer');
    },
    subject: "Couldn't open the vault folder",
    detail: NO_FOLDER_APP,
    unchanged: () => expect(screen.getByTestId('vault-path')).toHaveTextContent('/home/u/Documents/Kelvane'),
  },
  {
    name: 'a link in the news',
    start: () => {
      installFakeBridge({
        fetch_text: () => '<a href="https://n.example/story">story</a>',
        'plugin:shell|open': rejecting('not allowed'),
      });
      inFrame(<AboutPage />, '/about');
    },
    act: async () => {
      const link = await within(await screen.findByTestId('news-box')).findByText('story');
      await act(async () => fireEvent.click(link));
    },
    subject: "Couldn't open the link",
    detail: 'not allowed',
    unchanged: () => expect(screen.getByTestId('news-box')).toBeInTheDocument(),
  },
];

describe('a failed user action', () => {
  // The library's grid draws the rows that fit its scrolling element's box.
  beforeEach(() => {
    vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockReturnValue(800);
    vi.spyOn(HTMLElement.prototype, 'clientWidth', 'get').mockReturnValue(1000);
    vi.stubGlobal(
      'confirm',
      vi.fn(() => true),
    );
    vi.stubGlobal(
      'ResizeObserver',
      class {
        observe() {}
        unobserve() {}
        disconnect() {}
      },
    );
  });
  afterEach(() => {
    vi.restoreAllMocks();
    vi.unstubAllGlobals();
  });

  it.each(cases)("$name shows its notice with the command's text and changes nothing", async (c) => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    c.start();
    await c.act();
    const notice = await screen.findByRole('alert');
    expect(within(notice).getByTestId('failure-notice-subject')).toHaveTextContent(c.subject);
    expect(within(notice).getByTestId('failure-notice-detail')).toHaveTextContent(c.detail);
    expect(screen.getAllByRole('alert')).toHaveLength(1);
    await waitFor(() =>
      expect(logged).toHaveBeenCalledWith(...(c.consoleLabel === undefined ? [c.detail] : [c.consoleLabel, c.detail])),
    );
    await c.unchanged();
  });
});
