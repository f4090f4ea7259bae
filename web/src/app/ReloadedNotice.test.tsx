import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { App } from './App';
import { RELOADED_NOTICE_MS, ReloadedNotice } from './ReloadedNotice';
import { installFakeBridge } from '@/testing/fakeBridge';

vi.mock('@/features/models/ModelsLibraryPage', () => ({ ModelsLibraryPage: () => <p>models page</p> }));
vi.mock('@/features/update/UpdateBanner', () => ({ UpdateBanner: () => null }));

const notice = () => screen.queryByRole('status');

describe('ReloadedNotice', () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  it('says nothing on an ordinary start', () => {
    render(<ReloadedNotice show={false} />);
    expect(notice()).toBeNull();
  });

  it('goes when dismissed', async () => {
    render(<ReloadedNotice show />);
    expect(notice()).toHaveTextContent('The page was reloaded after a failure.');
    await userEvent.click(screen.getByRole('button', { name: 'Dismiss' }));
    expect(notice()).toBeNull();
  });

  it('goes by itself after a while', () => {
    vi.useFakeTimers();
    render(<ReloadedNotice show />);
    act(() => vi.advanceTimersByTime(RELOADED_NOTICE_MS - 1));
    expect(notice()).not.toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(notice()).toBeNull();
  });
});

describe('App after a reload that followed a failure', () => {
  it('shows the notice over the splash and, once dismissed, not again when the frame comes', async () => {
    const bridge = installFakeBridge();
    let ready!: (v: unknown) => void;
    bridge.handlers.initialize_vault = () => new Promise((r) => (ready = r));
    window.history.replaceState(null, '', '/models');
    render(<App reloadedAfterFailure />);
    expect(screen.getByText('Loading Kelvane…')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Dismiss' }));
    await act(async () => ready(null));
    expect(await screen.findByText('models page')).toBeInTheDocument();
    expect(notice()).toBeNull();
  });
});
