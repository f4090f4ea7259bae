// Starts the application for an end-to-end test and hands back a WebDriver
// session on its window "main".
//
//   const app = await startApp({ seed: [{ cmd: 'create_project', args: { name: 'P' } }] });
//   const path = await app.invoke('get_vault_path');     // through the page's bridge
//   await app.screenshot('library');                     // <build>/e2e-screens/library.png
//   await app.close();
//
// The app runs with a temporary HOME (so its vault is <home>/Documents/Kelvane);
// `seed` lines go through the command driver with the same HOME before the
// window opens. Paths come from the environment that the ctest entry sets:
// KELVANE_BIN, KELVANE_INVOKE and KELVANE_E2E_SCREENS (defaults: ../build).
import { spawn, spawnSync, type ChildProcess } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Builder, Capabilities, type WebDriver } from 'selenium-webdriver';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const appBinary = process.env.KELVANE_BIN ?? join(repo, 'build', 'kelvane');
export const invokeBinary = process.env.KELVANE_INVOKE ?? join(repo, 'build', 'kelvane-invoke');
export const screensDir = process.env.KELVANE_E2E_SCREENS ?? join(repo, 'build', 'e2e-screens');
export const testdataDir = resolve(repo, '..', 'shared', 'testdata');

export interface SeedLine {
  cmd: string;
  args?: unknown;
}

export interface DriverAnswer {
  ok?: unknown;
  err?: unknown;
}

export interface StartOptions {
  home?: string; // reuse a home (kept at close); default: a fresh temporary one
  seed?: SeedLine[];
  args?: string[]; // extra arguments for the application
  binary?: string; // another build's kelvane (default: appBinary)
}

export interface App {
  driver: WebDriver;
  driverPid: number; // WebKitWebDriver; the app is its child process
  appPid: number; // the application (0 if it could not be found)
  home: string;
  vault: string;
  // Calls window.__KELVANE__.invoke in the page; resolves with {ok} or {err}.
  call(cmd: string, args?: unknown): Promise<DriverAnswer>;
  // Like call, but returns the value and throws the rejection.
  invoke<T = unknown>(cmd: string, args?: unknown): Promise<T>;
  // Runs `body` (a function's source, receiving `args`) in the page; awaits a returned promise.
  run<T = unknown>(body: string, ...args: unknown[]): Promise<T>;
  // Runs command-driver lines with the app's HOME (the vault the window shows).
  seed(lines: SeedLine[]): DriverAnswer[];
  screenshot(name: string): Promise<string>;
  // The application's and the driver's standard error so far.
  stderr(): string;
  close(): Promise<void>;
}

export function runDriver(home: string, lines: SeedLine[]): DriverAnswer[] {
  const input = lines.map((l) => JSON.stringify({ cmd: l.cmd, args: l.args ?? {} })).join('\n') + '\n';
  const out = spawnSync(invokeBinary, [], { input, env: { ...process.env, HOME: home }, encoding: 'utf8' });
  if (out.status !== 0) throw new Error(`kelvane-invoke failed: ${out.stderr}`);
  return out.stdout
    .split('\n')
    .filter((l) => l.length > 0)
    .map((l) => JSON.parse(l) as DriverAnswer);
}

function freePort(): Promise<number> {
  return new Promise((res, rej) => {
    const srv = createServer();
    srv.unref();
    srv.on('error', rej);
    srv.listen(0, '127.0.0.1', () => {
      const addr = srv.address();
      const port = typeof addr === 'object' && addr ? addr.port : 0;
      srv.close(() => res(port));
    });
  });
}

async function waitForDriver(url: string, proc: ChildProcess): Promise<void> {
  const deadline = Date.now() + 20_000;
  while (Date.now() < deadline) {
    if (proc.exitCode !== null) throw new Error('WebKitWebDriver exited early');
    try {
      const r = await fetch(`${url}/status`);
      if (r.ok) return;
    } catch {
      /* not listening yet */
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error('WebKitWebDriver did not start');
}

// The application that WebKitWebDriver started: its child named kelvane.
function appChild(driverPid: number): number {
  const taskDir = `/proc/${driverPid}/task`;
  if (!existsSync(taskDir)) return 0;
  for (const task of readdirSync(taskDir)) {
    let children: string[] = [];
    try {
      children = readFileSync(`${taskDir}/${task}/children`, 'utf8').trim().split(/\s+/).filter(Boolean);
    } catch {
      continue;
    }
    for (const pid of children) {
      try {
        if (readFileSync(`/proc/${pid}/comm`, 'utf8').trim() === 'kelvane') return Number(pid);
      } catch {
        /* already gone */
      }
    }
  }
  return 0;
}

/** A process as the harness follows it: its id and its start time, as a process id may be reused. */
interface Tracked {
  pid: number;
  start: string;
}

// The start time of `pid` (field 22 of its stat), or null when it is gone or a zombie.
function startTime(pid: number): string | null {
  let stat: string;
  try {
    stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  } catch {
    return null;
  }
  // The command name (field 2) may hold spaces and parentheses: the fields after it follow its last ')'.
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return fields[0] === 'Z' || fields[0] === 'X' ? null : (fields[19] ?? null);
}

function track(pid: number): Tracked | null {
  const start = startTime(pid);
  return start === null ? null : { pid, start };
}

const alive = (p: Tracked) => startTime(p.pid) === p.start;

// `pid` and every process below it (the application, its web and network processes and what they
// started), as they are now.
function processTree(pid: number): Tracked[] {
  const found: Tracked[] = [];
  const queue = [pid];
  while (queue.length > 0) {
    const next = queue.shift()!;
    const tracked = track(next);
    if (!tracked || found.some((p) => p.pid === next)) continue;
    found.push(tracked);
    let tasks: string[] = [];
    try {
      tasks = readdirSync(`/proc/${next}/task`);
    } catch {
      continue;
    }
    for (const task of tasks) {
      try {
        queue.push(
          ...readFileSync(`/proc/${next}/task/${task}/children`, 'utf8').split(/\s+/).filter(Boolean).map(Number),
        );
      } catch {
        /* the task has ended */
      }
    }
  }
  return found;
}

// Every process seen running for an application started with a home, by home: its web processes
// may outlive it, and once it has ended they are below no process the harness knows.
const seenWithHome = new Map<string, Tracked[]>();

function remember(home: string, procs: Tracked[]): void {
  const seen = seenWithHome.get(home) ?? [];
  for (const p of procs) if (!seen.some((q) => q.pid === p.pid && q.start === p.start)) seen.push(p);
  seenWithHome.set(home, seen);
}

const describeProcesses = (procs: Tracked[]) =>
  procs
    .map((p) => {
      let comm = '?';
      try {
        comm = readFileSync(`/proc/${p.pid}/comm`, 'utf8').trim();
      } catch {
        /* gone meanwhile */
      }
      return `${p.pid} (${comm})`;
    })
    .join(', ');

/**
 * Waits until every process of `procs` has ended. Those still running after `ms` are killed
 * (SIGKILL, with a warning naming them) and waited for once more; fails if any outlives that too.
 */
async function waitEnded(procs: Tracked[], what: string, ms = 30_000): Promise<void> {
  const until = async (deadline: number) => {
    for (;;) {
      const left = procs.filter(alive);
      if (left.length === 0 || Date.now() > deadline) return left;
      await new Promise((r) => setTimeout(r, 50));
    }
  };
  let left = await until(Date.now() + ms);
  if (left.length === 0) return;
  console.warn(`${what}: still running after ${ms / 1000} s, killed: ${describeProcesses(left)}`);
  for (const p of left) {
    try {
      process.kill(p.pid, 'SIGKILL');
    } catch {
      /* ended meanwhile */
    }
  }
  left = await until(Date.now() + 15_000);
  if (left.length > 0) throw new Error(`${what}: could not end ${describeProcesses(left)}`);
}

/** A new empty folder under the temporary folder, named `kelvane-<name>-…`, to use as a test's HOME. */
export function makeHome(name: string): string {
  return mkdtempSync(join(tmpdir(), `kelvane-${name}-`));
}

/**
 * Removes a test's home once no process of an application started with it runs any more: the
 * application, or a web process outliving it, still writes there (the vault, local storage, Mesa's
 * shader cache in the cache folder), and a folder removed while a file is made in it cannot be
 * removed at all.
 */
export async function removeHome(home: string): Promise<void> {
  const seen = seenWithHome.get(home) ?? [];
  await waitEnded(seen, `the processes of the applications on ${home}`);
  seenWithHome.delete(home);
  rmSync(home, { recursive: true, force: true });
}

export async function startApp(options: StartOptions = {}): Promise<App> {
  const ownHome = options.home === undefined;
  const home = options.home ?? makeHome('e2e');
  mkdirSync(join(home, 'Documents'), { recursive: true });
  const vault = join(home, 'Documents', 'Kelvane');
  if (options.seed?.length) runDriver(home, options.seed);

  const port = await freePort();
  let errors = '';
  const proc = spawn('WebKitWebDriver', [`--port=${port}`], {
    // The user's cache folder too is the temporary home's (card pictures).
    env: { ...process.env, HOME: home, XDG_CACHE_HOME: join(home, '.cache') },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  proc.stderr?.on('data', (d: Buffer) => (errors += d.toString()));
  const url = `http://127.0.0.1:${port}`;
  let driver: WebDriver;
  try {
    await waitForDriver(url, proc);
    const caps = new Capabilities();
    caps.set('browserName', 'Kelvane');
    caps.set('webkitgtk:browserOptions', {
      binary: options.binary ?? appBinary,
      args: ['--automation', ...(options.args ?? [])],
    });
    driver = await new Builder().usingServer(url).withCapabilities(caps).build();
    await driver.manage().setTimeouts({ script: 300_000 });
    await driver.wait(
      async () =>
        (await driver.executeScript<boolean>(
          "return location.protocol === 'kelvane:' && document.readyState === 'complete' && !!window.__KELVANE__",
        )) === true,
      20_000,
    );
  } catch (e) {
    const tree = processTree(proc.pid ?? 0);
    remember(home, tree);
    proc.kill();
    await waitEnded(tree, 'the application that did not start');
    if (ownHome) await removeHome(home);
    throw new Error(`${String(e)}\n${errors}`);
  }

  const appPid = appChild(proc.pid ?? 0);
  // The processes as they are once the page has loaded; the close adds those it finds then. A test
  // that ends the application itself leaves its web processes without it, no longer below the driver.
  const startedTree = processTree(proc.pid ?? 0);
  remember(home, startedTree);

  const run = async <T>(body: string, ...args: unknown[]): Promise<T> =>
    driver.executeScript<T>(`return (${body})(...arguments);`, ...args);

  const call = (cmd: string, args: unknown = {}): Promise<DriverAnswer> =>
    run<DriverAnswer>(
      `(cmd, args) => window.__KELVANE__.invoke(cmd, args).then((ok) => ({ ok }), (err) => ({ err }))`,
      cmd,
      args,
    );

  return {
    driver,
    driverPid: proc.pid ?? 0,
    appPid,
    home,
    vault,
    call,
    async invoke<T>(cmd: string, args: unknown = {}): Promise<T> {
      const a = await call(cmd, args);
      if ('err' in a) throw a.err;
      return a.ok as T;
    },
    run,
    seed: (lines) => runDriver(home, lines),
    async screenshot(name: string): Promise<string> {
      mkdirSync(screensDir, { recursive: true });
      const file = join(screensDir, `${name}.png`);
      writeFileSync(file, Buffer.from(await driver.takeScreenshot(), 'base64'));
      return file;
    },
    stderr: () => errors,
    async close(): Promise<void> {
      // The driver, the application and its web processes, taken before they go: once the
      // application has ended, its web processes are no longer below it and may still write for a
      // moment (the shader cache, local storage). A next start on the same home must find the
      // vault free, and a home is removed only when nothing writes into it.
      const tree = [...startedTree, ...processTree(proc.pid ?? 0)];
      remember(home, tree);
      try {
        await driver.quit();
      } catch {
        /* the window may already be gone */
      }
      proc.kill();
      await new Promise((r) => (proc.exitCode !== null ? r(null) : proc.once('exit', r)));
      await waitEnded(tree, 'the application and its web processes after the close');
      if (ownHome) await removeHome(home);
    },
  };
}

/** A model as the window's lists answer it, as far as the tests read it. */
export interface ListedModel {
  id: string;
  thumbnail_path: string | null;
}

/** Every model of the library, through the page's bridge, no filter set. */
export const allModels = (app: App) =>
  app.invoke<ListedModel[]>('get_models', {
    category: null,
    extension: null,
    projectId: null,
    tagId: null,
    search: null,
    makerCategory: null,
  });

// Runs `lines` through the command driver in one go; every answer must be ok.
export function invokeEach<T>(home: string, lines: SeedLine[]): T[] {
  return runDriver(home, lines).map((answer, i) => {
    if (!('ok' in answer)) throw new Error(`${lines[i].cmd} failed: ${JSON.stringify(answer.err)}`);
    return answer.ok as T;
  });
}

/**
 * The application's web process: its child named WebKitWebProcess (the name is cut to 15
 * characters), a zombie not counted. Null while there is none.
 */
export function webProcessPid(appPid: number): number | null {
  let tasks: string[] = [];
  try {
    tasks = readdirSync(`/proc/${appPid}/task`);
  } catch {
    return null;
  }
  for (const task of tasks) {
    let children: string[] = [];
    try {
      children = readFileSync(`/proc/${appPid}/task/${task}/children`, 'utf8').trim().split(/\s+/).filter(Boolean);
    } catch {
      continue;
    }
    for (const pid of children) {
      try {
        const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
        const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
        const state = stat.slice(stat.lastIndexOf(')') + 2, stat.lastIndexOf(')') + 3);
        if (name.startsWith('WebKitWebProces') && state !== 'Z') return Number(pid);
      } catch {
        /* gone */
      }
    }
  }
  return null;
}

// Counts the elements matching `selector` in the page. Polling through a
// script avoids stale handles while React replaces the elements.
export async function countOf(app: App, selector: string): Promise<number> {
  return app.run<number>('(selector) => document.querySelectorAll(selector).length', selector);
}

/**
 * Waits until an element matching `selector` is there (`present`) or gone. A look that a
 * navigation cuts off (the document unloaded while the script ran) counts as not yet: the next
 * one reads the document that came.
 */
export async function waitForSelector(app: App, selector: string, present: boolean, ms = 10_000): Promise<void> {
  await app.driver.wait(
    async () => {
      try {
        return (await countOf(app, selector)) > 0 === present;
      } catch (error) {
        if ((error as { name?: string }).name === 'NoSuchFrameError') return false;
        throw error;
      }
    },
    ms,
    `waiting for ${selector}`,
  );
}

/** Waits until `script` (run in the page) answers something truthy; answers it. */
export async function waitForScript<T>(app: App, script: string, timeout = 30_000): Promise<T> {
  return app.driver.wait(async () => (await app.driver.executeScript<T>(script)) || null, timeout) as Promise<T>;
}

/** Waits until `probe` answers a value that is `ok`; answers it, or fails with the last value seen. */
export async function waitForValue<T>(
  app: App,
  what: string,
  probe: () => Promise<T>,
  ok: (v: T) => boolean,
  timeout = 20_000,
): Promise<T> {
  let last: T | undefined;
  await app.driver
    .wait(async () => ok((last = await probe())), timeout, what)
    .catch(() => {
      throw new Error(`${what}: last seen ${JSON.stringify(last)}`);
    });
  return last as T;
}

/**
 * Runs `steps` (finding elements and acting on them) again while the page replaces what they found
 * between the find and the act (a re-rendered list), until `timeout`.
 */
export async function retryWhileReplaced(steps: () => Promise<void>, timeout = 15_000): Promise<void> {
  const deadline = Date.now() + timeout;
  for (;;) {
    try {
      await steps();
      return;
    } catch (error) {
      const name = (error as { name?: string }).name;
      const replaced = name === 'StaleElementReferenceError' || name === 'NoSuchElementError';
      if (!replaced || Date.now() > deadline) throw error;
      await new Promise((r) => setTimeout(r, 100));
    }
  }
}

/**
 * Polls `condition` (a check on the page or on the test's own fakes) until it holds. A check that
 * throws (an element the page has not made yet) counts as not holding; the last error is reported.
 */
export async function waitUntil(condition: () => boolean | Promise<boolean>, timeout = 15_000): Promise<void> {
  const deadline = Date.now() + timeout;
  let lastError: unknown;
  for (;;) {
    try {
      if (await condition()) return;
      lastError = undefined;
    } catch (error) {
      lastError = error;
    }
    if (Date.now() > deadline) {
      throw new Error(`condition not met in time${lastError ? `: ${String(lastError)}` : ''}`);
    }
    await new Promise((r) => setTimeout(r, 100));
  }
}
