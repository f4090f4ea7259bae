// One running application per vault: a second launch on the vault of a
// running window brings that window forward and exits without opening one of
// its own, while an application on another vault (another HOME, the same
// D-Bus session) stays independent.
import { spawn, spawnSync } from 'node:child_process';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { appBinary, startApp, type App } from './harness';

function xdotool(...args: string[]): string {
  const out = spawnSync('xdotool', args, { encoding: 'utf8', timeout: 30_000 });
  if (out.status !== 0) throw new Error(`xdotool ${args.join(' ')} failed: ${out.stderr}`);
  return out.stdout.trim();
}

// The application's own window "main".
function windowOf(app: App): string {
  return xdotool('search', '--all', '--onlyvisible', '--pid', String(app.appPid), '--name', '^Kelvane$').split(
    '\n',
  )[0]!;
}

const hasFocus = (app: App) => app.run<boolean>('() => document.hasFocus()');

// Launches the application as a person would (no automation) with `home`;
// resolves with its exit status and standard error once it has ended.
function launch(home: string): Promise<{ status: number | null; stderr: string; ms: number }> {
  const started = Date.now();
  return new Promise((resolve, reject) => {
    const proc = spawn(appBinary, [], { env: { ...process.env, HOME: home }, stdio: ['ignore', 'ignore', 'pipe'] });
    let stderr = '';
    proc.stderr.on('data', (d: Buffer) => (stderr += d.toString()));
    const timer = setTimeout(() => {
      proc.kill('SIGKILL');
      reject(new Error(`the second launch did not end: ${stderr}`));
    }, 30_000);
    proc.on('exit', (status) => {
      clearTimeout(timer);
      resolve({ status, stderr, ms: Date.now() - started });
    });
  });
}

describe('one application per vault', () => {
  let first: App;
  let other: App;

  beforeAll(async () => {
    first = await startApp();
    other = await startApp();
  });

  afterAll(async () => {
    await other?.close();
    await first?.close();
  });

  it('instances on different vaults run side by side', async () => {
    expect(first.appPid).toBeGreaterThan(0);
    expect(other.appPid).toBeGreaterThan(0);
    expect(await first.invoke('get_vault_path')).toBe(first.vault);
    expect(await other.invoke('get_vault_path')).toBe(other.vault);
  });

  it('a second launch on a vault presents its running window and exits', async () => {
    // The other vault's window has the focus.
    const firstWindow = windowOf(first);
    const otherWindow = windowOf(other);
    expect(firstWindow).not.toBe(otherWindow);
    xdotool('windowfocus', '--sync', otherWindow);
    await first.driver.wait(async () => !(await hasFocus(first)), 10_000, 'the first window loses the focus');

    const second = await launch(first.home);
    expect(second.status).toBe(0);
    expect(second.stderr).toBe('');

    // The first window came forward; the other stays as it was.
    await first.driver.wait(() => hasFocus(first), 10_000, 'the first window is presented');
    expect(xdotool('getwindowfocus')).toBe(firstWindow);
    expect(await hasFocus(other)).toBe(false);
    // Still one window on that vault, and both applications answer.
    expect(xdotool('search', '--onlyvisible', '--name', '^Kelvane$').split('\n')).toHaveLength(2);
    expect(await first.invoke('get_vault_path')).toBe(first.vault);
    expect(await other.invoke('get_vault_path')).toBe(other.vault);
  });
});
