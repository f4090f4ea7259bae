import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { App } from './App';
import { installFakeBridge, type FakeBridge } from '@/testing/fakeBridge';
import { resetProjectNotes, UNSAVED_NOTES_KEY } from '@/features/projects/projectNotes';

// The pages are other modules' work: stand-ins keep these tests on the frame.
vi.mock('@/features/models/ModelsLibraryPage', () => ({ ModelsLibraryPage: () => <p>models page</p> }));
vi.mock('@/features/projects/ProjectsPage', () => ({ ProjectsPage: () => <p>projects page</p> }));
vi.mock('@/features/projects/ProjectPage', () => ({ ProjectPage: () => <p>project page</p> }));
vi.mock('@/features/about/AboutPage', () => ({ AboutPage: () => <p>about page</p> }));
vi.mock('@/features/update/UpdateBanner', () => ({ UpdateBanner: () => null }));

// The settings page stands in with a button for the theme toggle it is handed.
vi.mock('@/features/settings/SettingsPage', () => ({
  SettingsPage: ({ theme, onThemeToggle }: { theme: string; onThemeToggle: () => void }) => (
    <button onClick={onThemeToggle}>theme is {theme}</button>
  ),
}));

function deferred() {
  let resolve!: (v: unknown) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

function at(path: string) {
  window.history.replaceState(null, '', path);
}

const isDark = () => document.documentElement.classList.contains('dark');

describe('App start-up', () => {
  let bridge: FakeBridge;
  beforeEach(() => {
    bridge = installFakeBridge();
    at('/settings');
  });

  it('shows the splash until initializeVault resolves, and calls it once', async () => {
    const init = deferred();
    bridge.handlers.initialize_vault = () => init.promise;
    render(<App />);
    expect(screen.getByText('Loading Kelvane…')).toBeInTheDocument();
    expect(screen.queryByRole('navigation')).toBeNull();
    await act(async () => init.resolve(null));
    expect(await screen.findByRole('navigation')).toBeInTheDocument();
    expect(screen.queryByText('Loading Kelvane…')).toBeNull();
    expect(bridge.calls.filter((c) => c.cmd === 'initialize_vault')).toHaveLength(1);
  });

  it('gives way to the frame when initializeVault fails, logging the error text', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    bridge.handlers.initialize_vault = () => Promise.reject('disk full (os error 28)');
    render(<App />);
    expect(await screen.findByRole('navigation')).toBeInTheDocument();
    expect(errors).toHaveBeenCalledWith('disk full (os error 28)');
    errors.mockRestore();
  });

  it('first launch with empty storage shows the light look and stores "light"; two toggles return to it', async () => {
    render(<App />);
    const toggle = await screen.findByRole('button', { name: 'theme is light' });
    expect(isDark()).toBe(false);
    expect(localStorage.getItem('theme')).toBe('light');

    await userEvent.click(toggle);
    expect(screen.getByRole('button', { name: 'theme is dark' })).toBeInTheDocument();
    expect(isDark()).toBe(true);
    expect(localStorage.getItem('theme')).toBe('dark');

    await userEvent.click(screen.getByRole('button', { name: 'theme is dark' }));
    expect(isDark()).toBe(false);
    expect(localStorage.getItem('theme')).toBe('light');
  });

  it('with "dark" stored sets the class while the splash still shows', () => {
    localStorage.setItem('theme', 'dark');
    bridge.handlers.initialize_vault = () => new Promise(() => {});
    render(<App />);
    expect(screen.getByText('Loading Kelvane…')).toBeInTheDocument();
    expect(isDark()).toBe(true);
  });

  it('keeps an unknown stored value, shows the light look, and the first toggle makes it "light"', async () => {
    localStorage.setItem('theme', 'sepia');
    render(<App />);
    const toggle = await screen.findByRole('button', { name: 'theme is sepia' });
    expect(isDark()).toBe(false);
    expect(localStorage.getItem('theme')).toBe('sepia');
    await userEvent.click(toggle);
    expect(localStorage.getItem('theme')).toBe('light');
    expect(isDark()).toBe(false);
  });
});

describe('App routes', () => {
  beforeEach(() => {
    installFakeBridge();
  });

  it('replaces "/" by "/models", so that Back does not return to "/"', async () => {
    at('/about');
    window.history.pushState(null, '', '/');
    render(<App />);
    expect(await screen.findByText('models page')).toBeInTheDocument();
    expect(window.location.pathname).toBe('/models');
    expect(screen.getByRole('link', { name: 'Models' })).toHaveAttribute('aria-current', 'page');

    await act(async () => {
      window.history.back();
      await new Promise((r) => window.addEventListener('popstate', r, { once: true }));
    });
    expect(window.location.pathname).toBe('/about');
  });

  it.each([
    ['/projects/4f1c-aa', 'Projects'],
    ['/PROJECTS', 'Projects'],
    ['/models', 'Models'],
    ['/settings', 'Settings'],
    ['/about', 'About'],
    ['/nowhere', null],
  ])('at %s marks only %s', async (path, active) => {
    at(path);
    render(<App />);
    await screen.findByRole('navigation');
    for (const label of ['Models', 'Projects', 'Settings', 'About']) {
      const link = screen.getByRole('link', { name: label });
      if (label === active) expect(link).toHaveAttribute('aria-current', 'page');
      else expect(link).not.toHaveAttribute('aria-current');
    }
  });

  it('shows the frame with an empty page area for a path without a route', async () => {
    at('/nowhere');
    render(<App />);
    const area = await screen.findByTestId('page-area');
    expect(area).toBeEmptyDOMElement();
    expect(screen.getByRole('img', { name: 'Kelvane' })).toBeInTheDocument();
  });

  it('navigates through the sidebar links', async () => {
    at('/models');
    render(<App />);
    await userEvent.click(await screen.findByRole('link', { name: 'About' }));
    expect(await screen.findByText('about page')).toBeInTheDocument();
    expect(window.location.pathname).toBe('/about');
  });

  it("shows a project's page at its own path", async () => {
    at('/projects/4f1c-aa');
    render(<App />);
    expect(await screen.findByText('project page')).toBeInTheDocument();
  });
});

describe('App and the notes left unsaved', () => {
  // Earlier tests' pages started the one saver already.
  beforeEach(() => resetProjectNotes());
  afterEach(() => resetProjectNotes());

  it('sends the notes an earlier page left unsaved once the vault is ready, and answers the shell before close', async () => {
    window.localStorage.setItem(UNSAVED_NOTES_KEY, JSON.stringify({ p1: 'typed before the crash' }));
    const bridge = installFakeBridge();
    const init = deferred();
    bridge.handlers.initialize_vault = () => init.promise;
    at('/settings');
    render(<App />);
    const saves = () => bridge.calls.filter((c) => c.cmd === 'set_project_notes').map((c) => c.args);
    expect(saves()).toEqual([]);
    await act(async () => init.resolve(null));
    await vi.waitFor(() => expect(saves()).toEqual([{ projectId: 'p1', notes: 'typed before the crash' }]));
    const beforeClose = window.__KELVANE_BEFORE_CLOSE__;
    expect(beforeClose).toBeTypeOf('function');
    expect(await beforeClose?.()).toEqual([]);
    expect(window.localStorage.getItem(UNSAVED_NOTES_KEY)).toBeNull();
  });
});
