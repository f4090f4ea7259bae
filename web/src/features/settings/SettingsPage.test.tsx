import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { installFakeBridge } from '@/testing/fakeBridge';
import { SettingsPage } from './SettingsPage';

describe('SettingsPage', () => {
  let warn: ReturnType<typeof vi.spyOn>;
  beforeEach(() => {
    warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
  });
  afterEach(() => warn.mockRestore());

  it('shows "…" with "Open in Explorer" disabled until the vault path arrives, then opens it', async () => {
    let answer: (path: string) => void = () => {};
    const bridge = installFakeBridge({ get_vault_path: () => new Promise<string>((r) => (answer = r)) });
    render(<SettingsPage theme="light" onThemeToggle={() => {}} />);
    expect(screen.getByTestId('vault-path')).toHaveTextContent('…');
    const open = screen.getByRole('button', { name: 'Open in Explorer' });
    expect(open).toBeDisabled();
    answer('/home/u/Documents/Kelvane');
    await waitFor(() => expect(screen.getByTestId('vault-path')).toHaveTextContent('/home/u/Documents/Kelvane'));
    await userEvent.click(open);
    expect(bridge.calls.filter((c) => c.cmd === 'open_in_explorer')).toEqual([
      { cmd: 'open_in_explorer', args: { path: '/home/u/Documents/Kelvane' } },
    ]);
    expect(bridge.calls.filter((c) => c.cmd === 'get_vault_path')).toHaveLength(1);
    // The page checks for updates only when asked.
    expect(bridge.calls.filter((c) => c.cmd === 'fetch_text')).toHaveLength(0);
  });

  const themes: Array<[string, string, string, 'light' | 'dark', 'light' | 'dark']> = [
    ['light', 'Light Mode', 'Switch to Dark', 'light', 'dark'],
    ['dark', 'Dark Mode', 'Switch to Light', 'dark', 'light'],
  ];
  it.each(themes)('theme %s: line, button and swatches', async (theme, line, button, marked, other) => {
    installFakeBridge({ get_vault_path: () => '/v' });
    const toggle = vi.fn();
    render(<SettingsPage theme={theme} onThemeToggle={toggle} />);
    await waitFor(() => expect(screen.getByTestId('vault-path')).toHaveTextContent('/v'));
    expect(screen.getByTestId('theme-line')).toHaveTextContent(line);
    expect(screen.getByTestId(`swatch-${marked}`)).toHaveAttribute('aria-pressed', 'true');
    await userEvent.click(screen.getByTestId(`swatch-${marked}`));
    expect(toggle).not.toHaveBeenCalled();
    await userEvent.click(screen.getByTestId(`swatch-${other}`));
    expect(toggle).toHaveBeenCalledTimes(1);
    await userEvent.click(screen.getByRole('button', { name: button }));
    expect(toggle).toHaveBeenCalledTimes(2);
  });

  it('shows the vault folders where files really go', async () => {
    installFakeBridge({ get_vault_path: () => '/v' });
    render(<SettingsPage theme="light" onThemeToggle={() => {}} />);
    await waitFor(() => expect(screen.getByTestId('vault-path')).toHaveTextContent('/v'));
    for (const text of ['Projects', 'projects/', 'Models', 'models/', 'db/vault.db', 'SQLite database']) {
      expect(screen.getByText(text)).toBeInTheDocument();
    }
  });

  it('Check runs one update check: "Checking…", then the result and its Download button', async () => {
    let answer: (text: string) => void = () => {};
    const bridge = installFakeBridge({
      get_vault_path: () => '/v',
      fetch_text: () => new Promise<string>((r) => (answer = r)),
    });
    render(<SettingsPage theme="light" onThemeToggle={() => {}} />);
    expect(screen.getByTestId('update-line')).toHaveTextContent('Current version v0.1.2');
    const check = screen.getByRole('button', { name: 'Check' });
    await userEvent.click(check);
    expect(screen.getByTestId('update-line')).toHaveTextContent('Checking…');
    expect(check).toBeDisabled();
    answer(JSON.stringify({ version: '0.2.0', download_x64: 'https://dl.example/k.deb' }));
    await screen.findByText('Version 0.2.0 is available (you have 0.1.2)');
    expect(screen.getByTestId('update-title')).toHaveTextContent('Update available');
    await userEvent.click(screen.getByRole('button', { name: 'Download' }));
    expect(bridge.calls.filter((c) => c.cmd === 'plugin:shell|open')).toEqual([
      { cmd: 'plugin:shell|open', args: { path: 'https://dl.example/k.deb' } },
    ]);
  });

  it('a failed check says why and never that the version is the latest', async () => {
    installFakeBridge({
      get_vault_path: () => '/v',
      fetch_text: () => {
        throw 'error sending request for url (https://dorvikmaker.example/releases/latest.json): dns error';
      },
    });
    render(<SettingsPage theme="light" onThemeToggle={() => {}} />);
    await userEvent.click(screen.getByRole('button', { name: 'Check' }));
    await waitFor(() => expect(screen.getByRole('button', { name: 'Check' })).toBeEnabled());
    expect(screen.getByTestId('update-line')).toHaveTextContent(
      "Couldn't check for updates: error sending request for url (https://dorvikmaker.example/releases/latest.json): dns error",
    );
    expect(screen.getByTestId('update-title')).toHaveTextContent('Software Update');
    expect(screen.queryByText('You have the latest version.')).toBeNull();
    expect(screen.queryByText(/You're up to date/)).toBeNull();
    expect(warn).toHaveBeenCalledWith(
      'Update check failed:',
      'error sending request for url (https://dorvikmaker.example/releases/latest.json): dns error',
    );
  });
});
