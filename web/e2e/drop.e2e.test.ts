// Files dropped on the window reach the page's listeners as drag-enter and
// drag-drop events with their absolute paths. A small GTK window
// (drag_source.py) offers the files; xdotool moves the pointer.
import { execFileSync, spawn, type ChildProcess } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startApp, waitForValue, type App } from './harness';

const here = dirname(fileURLToPath(import.meta.url));
const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));
const xdo = (...args: string[]) => execFileSync('xdotool', args, { encoding: 'utf8' }).trim();

async function windowId(name: string): Promise<string> {
  for (let i = 0; i < 100; i++) {
    try {
      const id = xdo('search', '--onlyvisible', '--name', `^${name}$`).split('\n')[0];
      if (id) return id;
    } catch {
      /* not yet */
    }
    await sleep(100);
  }
  throw new Error(`no window ${name}`);
}

describe('file drops', () => {
  let app: App;
  let source: ChildProcess | undefined;

  beforeAll(async () => {
    app = await startApp();
  });
  afterAll(async () => {
    source?.kill();
    await app?.close();
  });

  it('delivers enter and drop with the absolute paths, and never navigates', async () => {
    const files = [join(app.home, 'a part.stl'), join(app.home, 'b.svg')];
    for (const f of files) writeFileSync(f, 'x');
    // Every listener is known to the window once its subscription has answered.
    await app.run(`() => {
      window.__events = [];
      return Promise.all(
        ['drag-enter', 'drag-over', 'drag-drop', 'drag-leave'].map((e) =>
          window.__KELVANE__.listen(e, (ev) => window.__events.push([ev.event, ev.payload])),
        ),
      );
    }`);
    source = spawn('/usr/bin/python3', [join(here, 'drag_source.py'), ...files], { stdio: 'ignore' });
    const src = await windowId('kelvane-drag-source');
    const geo = xdo('getwindowgeometry', '--shell', src);
    const sx = Number(/X=(\d+)/.exec(geo)?.[1] ?? 0) + 100;
    const sy = Number(/Y=(\d+)/.exec(geo)?.[1] ?? 0) + 100;
    const target = await windowId('Kelvane');
    const tgeo = xdo('getwindowgeometry', '--shell', target);
    const tx = Number(/X=(\d+)/.exec(tgeo)?.[1]) + 640;
    const ty = Number(/Y=(\d+)/.exec(tgeo)?.[1]) + 400;
    xdo('mousemove', '--sync', String(sx), String(sy));
    await sleep(200);
    xdo('mousedown', '1');
    for (let i = 1; i <= 20; i++) {
      xdo(
        'mousemove',
        '--sync',
        String(Math.round(sx + ((tx - sx) * i) / 20)),
        String(Math.round(sy + ((ty - sy) * i) / 20)),
      );
      await sleep(50);
    }
    await sleep(300);
    xdo('mouseup', '1');
    const events = await waitForValue(
      app,
      'the drop reaching the page',
      () => app.run<Array<[string, { paths?: string[] } | null]>>(`() => window.__events`),
      (seen) => seen.some((e) => e[0] === 'drag-drop'),
    );
    const names = events.map((e) => e[0]);
    expect(names[0]).toBe('drag-enter');
    expect(events[0][1]?.paths).toEqual(files);
    const drop = events.find((e) => e[0] === 'drag-drop');
    expect(drop?.[1]?.paths).toEqual(files);
    expect(names).not.toContain('drag-leave');
    expect(await app.run<string>(`() => location.protocol`)).toBe('kelvane:');
  });
});
