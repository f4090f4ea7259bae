import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { installFakeBridge } from '@/testing/fakeBridge';
import { shouldShowBanner } from './bannerRule';
import { UpdateBanner } from './UpdateBanner';

describe('shouldShowBanner', () => {
  const result = (version: unknown, available = true) => ({
    available,
    current: '0.1.2',
    latest: { version },
  });
  // manifest version, stored dismissed version, shown
  const cases: Array<[string, string | null, boolean]> = [
    ['0.2.0', null, true],
    ['0.2.0', '0.2.0', false],
    ['0.2.1', '0.2.0', true],
    ['v0.2.0', '0.2.0', true], // the texts differ
    ['0.2.0', 'v0.2.0', true],
    ['0.2.0', '', true],
  ];
  it.each(cases)('manifest %j with %j dismissed: %s', (version, dismissed, shown) => {
    expect(shouldShowBanner(result(version), dismissed)).toBe(shown);
  });

  it('never shows for a result without an update', () => {
    expect(shouldShowBanner(result('0.1.2', false), null)).toBe(false);
    expect(shouldShowBanner({ available: false, current: '0.1.2' }, null)).toBe(false);
    expect(shouldShowBanner({ available: false, current: '0.1.2', error: 'dns error' }, null)).toBe(false);
  });
});

describe('UpdateBanner', () => {
  let warn: ReturnType<typeof vi.spyOn>;
  beforeEach(() => {
    warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
  });
  afterEach(() => warn.mockRestore());

  const manifest = (m: object) => () => JSON.stringify(m);

  it('shows the strip with its Download button, which opens the download address', async () => {
    const bridge = installFakeBridge({
      fetch_text: manifest({ version: '0.3.0', download_x64: 'https://dl.example/k-0.3.0.deb' }),
    });
    render(<UpdateBanner />);
    const strip = await screen.findByTestId('update-banner');
    expect(strip).toHaveTextContent('Update available — Version 0.3.0 is ready to download (you have 0.1.2).');
    await userEvent.click(screen.getByRole('button', { name: 'Download' }));
    expect(bridge.calls.filter((c) => c.cmd === 'plugin:shell|open')).toEqual([
      { cmd: 'plugin:shell|open', args: { path: 'https://dl.example/k-0.3.0.deb' } },
    ]);
  });

  it('shows no Download button without a download address', async () => {
    installFakeBridge({ fetch_text: manifest({ version: '0.3.0', download_x64: '' }) });
    render(<UpdateBanner />);
    await screen.findByTestId('update-banner');
    expect(screen.queryByRole('button', { name: 'Download' })).toBeNull();
    expect(screen.getByRole('button', { name: 'Dismiss' })).toBeInTheDocument();
  });

  it('Dismiss stores the version and hides the strip; a later run stays quiet for it', async () => {
    installFakeBridge({ fetch_text: manifest({ version: '0.3.0' }) });
    const first = render(<UpdateBanner />);
    await userEvent.click(await screen.findByRole('button', { name: 'Dismiss' }));
    expect(screen.queryByTestId('update-banner')).toBeNull();
    expect(localStorage.getItem('update_dismissed')).toBe('0.3.0');
    first.unmount();

    const bridge = installFakeBridge({ fetch_text: manifest({ version: '0.3.0' }) });
    render(<UpdateBanner />);
    await waitFor(() => expect(bridge.calls).toHaveLength(1));
    await new Promise((r) => setTimeout(r, 20));
    expect(screen.queryByTestId('update-banner')).toBeNull();
  });

  it('checks once and shows nothing when the manifest is not JSON', async () => {
    const bridge = installFakeBridge({ fetch_text: () => 'not json' });
    const view = render(<UpdateBanner />);
    view.rerender(<UpdateBanner />);
    await waitFor(() => expect(warn).toHaveBeenCalledTimes(1));
    expect(bridge.calls).toHaveLength(1);
    expect(view.container).toBeEmptyDOMElement();
  });
});
