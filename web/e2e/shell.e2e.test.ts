// The shell in the real window: embedded assets, the command bridge, the
// permission grant, local files through asset:// and who may call, and a
// fetch that waits on the network without holding the other commands up.
import { execFileSync } from 'node:child_process';
import { copyFileSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import type { AddressInfo } from 'node:net';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startApp, type App } from './harness';

const icon = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..', 'native', 'icons', '32x32.png');

describe('the window main', () => {
  let app: App;

  beforeAll(async () => {
    const home = undefined;
    app = await startApp({
      home,
      seed: [{ cmd: 'create_project', args: { name: 'Seeded project', folderPath: null } }],
    });
  });

  afterAll(async () => {
    if (!app) return;
    await app.screenshot('shell-end');
    await app.close();
  });

  it('opens at 1280 by 800 with the entry document from the embedded assets', async () => {
    const page = await app.run<{ href: string; width: number; height: number; html: string; served: string }>(
      `async () => ({
        href: location.href,
        width: window.innerWidth,
        height: window.innerHeight,
        html: document.documentElement.outerHTML,
        served: await (await fetch('/index.html')).text(),
      })`,
    );
    expect(page.href.startsWith('kelvane://localhost/')).toBe(true);
    expect(page.width).toBe(1280);
    expect(page.height).toBe(800);
    expect(page.served).toContain('<title>Kelvane</title>');
    const rect = await app.driver.manage().window().getRect();
    expect(rect.width).toBeGreaterThanOrEqual(900);
  });

  it('serves the modules and style sheet with their types', async () => {
    const types = await app.run<string[]>(
      `async () => {
        const doc = await (await fetch('/')).text();
        const urls = [...doc.matchAll(/(?:src|href)="(\\/assets\\/[^"]+)"/g)].map((m) => m[1]);
        const out = [];
        for (const u of urls) out.push(u.split('.').pop() + ' ' + (await fetch(u)).headers.get('content-type'));
        out.push('svg ' + (await fetch('/thumbnails/stl.svg')).headers.get('content-type'));
        return out;
      }`,
    );
    for (const t of types) {
      const [ext, type] = t.split(' ');
      if (ext === 'js') expect(type).toBe('text/javascript');
      if (ext === 'css') expect(type).toBe('text/css');
      if (ext === 'svg') expect(type).toBe('image/svg+xml');
    }
  });

  it('answers a reload at /models with the entry document', async () => {
    const entry = await app.run<string>(`async () => (await fetch('/index.html')).text()`);
    await app.driver.get('kelvane://localhost/models');
    await app.driver.wait(
      async () => (await app.driver.executeScript<string>('return document.readyState')) === 'complete',
      10_000,
    );
    const page = await app.run<{ path: string; served: string }>(
      `async () => ({ path: location.pathname, served: await (await fetch('/models')).text() })`,
    );
    expect(page.path).toBe('/models');
    expect(page.served).toBe(entry);
  });

  it('carries commands to the dispatcher and back', async () => {
    expect(await app.invoke('get_vault_path')).toBe(app.vault);
    const projects = await app.invoke<Array<{ name: string }>>('get_projects');
    expect(projects.map((p) => p.name)).toContain('Seeded project');
    expect(await app.call('get_model', { id: 'no-such-id' })).toEqual({ err: 'Query returned no rows' });
    expect(await app.call('no_such_command')).toEqual({ err: 'Command no_such_command not found' });
    expect(await app.call('get_model', {})).toEqual({
      err: 'invalid args `id` for command `get_model`: command get_model missing required key id',
    });
  });

  it('carries a large answer whole', async () => {
    // Past the size from which answers travel gzipped.
    const notes = 'Kelvane notes ü 🧊 "quoted" \\ line\n'.repeat(8000);
    const [project] = await app.invoke<Array<{ id: string }>>('get_projects');
    await app.invoke('set_project_notes', { projectId: project.id, notes });
    const back = await app.run<{ same: boolean; length: number }>(
      `async (id, notes) => {
        const text = await window.__KELVANE__.invoke('get_project_notes', { projectId: id });
        return { same: text === notes, length: text.length };
      }`,
      project.id,
      notes,
    );
    expect(back).toEqual({ same: true, length: notes.length });
    await app.invoke('set_project_notes', { projectId: project.id, notes: '' });
  });

  it('answers other commands while a fetch waits on the network, then the fetch', async () => {
    // A server that holds its answer until told to send it.
    let release: () => void = () => {};
    const held = new Promise<void>((r) => (release = r));
    const server = createServer((_request, response) => {
      void held.then(() => response.end('latest 9.9.9'));
    });
    await new Promise<void>((r) => server.listen(0, '127.0.0.1', r));
    const { port } = server.address() as AddressInfo;
    try {
      await app.run(
        `(url) => {
          const w = (window.__FETCH__ = { order: [] });
          w.fetch = window.__KELVANE__.invoke('fetch_text', { url }).then(
            (text) => { w.order.push('fetch'); return text; },
            (error) => { w.order.push('fetch'); return 'failed: ' + error; },
          );
        }`,
        `http://127.0.0.1:${port}/latest.json`,
      );
      // The page's next commands are answered while the server still holds on.
      for (let i = 0; i < 3; i++) {
        expect(
          await app.run<string>(`async () => {
            const path = await window.__KELVANE__.invoke('get_vault_path');
            window.__FETCH__.order.push('vault');
            return path;
          }`),
        ).toBe(app.vault);
      }
      release();
      expect(await app.run<string>('() => window.__FETCH__.fetch')).toBe('latest 9.9.9');
      expect(await app.run<string[]>('() => window.__FETCH__.order')).toEqual(['vault', 'vault', 'vault', 'fetch']);
    } finally {
      release();
      server.closeAllConnections();
      await new Promise((r) => server.close(r));
    }
  });

  it('holds to the permission grant', async () => {
    expect(await app.call('plugin:window|set_title', { value: 'x' })).toEqual({
      err: 'Command plugin:window|set_title not allowed by ACL',
    });
    expect(await app.call('plugin:menu|new')).toEqual({ err: 'Command plugin:menu|new not allowed by ACL' });
    expect(await app.invoke('plugin:app|name')).toBe('Kelvane');
    expect(await app.invoke('plugin:app|version')).toBe('0.1.2');
    expect(await app.call('plugin:shell|open', { path: 'file:///etc/passwd' })).toHaveProperty('err');
    const id = await app.run<number>(`() => window.__KELVANE__.listen('drag-drop', () => {})`);
    expect(typeof id).toBe('number');
    await app.run(`(id) => window.__KELVANE__.unlisten('drag-drop', id)`, id);
  });

  it.each([
    [
      'plugin:event|listen',
      { event: 'drag-drop' },
      'invalid args `handler` for command `plugin:event|listen`: command plugin:event|listen missing required key handler',
    ],
    [
      'plugin:event|unlisten',
      { event: 'drag-drop', eventId: '1' },
      'invalid args `eventId` for command `plugin:event|unlisten`: invalid type: string "1", expected i64',
    ],
    [
      'plugin:shell|open',
      { path: 5 },
      'invalid args `path` for command `plugin:shell|open`: invalid type: integer `5`, expected a string',
    ],
    [
      'plugin:dialog|open',
      { options: [] },
      'invalid args `options` for command `plugin:dialog|open`: invalid type: sequence, expected a map',
    ],
    [
      'plugin:dialog|open',
      { options: { multiple: 'yes' } },
      'invalid args `multiple` for command `plugin:dialog|open`: invalid type: string "yes", expected a boolean',
    ],
    [
      'plugin:dialog|open',
      { options: { defaultPath: '/tmp\u0000/etc' } },
      'invalid args `defaultPath` for command `plugin:dialog|open`: the path contains a NUL character',
    ],
    [
      'plugin:dialog|open',
      { options: { filters: [{ name: 'Images', extensions: ['png', 3] }] } },
      'invalid args `extensions` for command `plugin:dialog|open`: invalid type: integer `3`, expected a string',
    ],
  ])("rejects %s with bad arguments in the binder's words, before acting", async (op, args, text) => {
    expect(await app.call(op, args)).toEqual({ err: text });
  });

  it('draws an asset:// picture into a canvas without tainting it', async () => {
    const picture = join(app.home, 'picture with space.png');
    copyFileSync(icon, picture);
    const pixel = await app.run<number[]>(
      `(path) => new Promise((ok, fail) => {
        const img = new Image();
        img.crossOrigin = 'anonymous';
        img.onload = () => {
          const c = document.createElement('canvas');
          c.width = img.width; c.height = img.height;
          const g = c.getContext('2d');
          g.drawImage(img, 0, 0);
          try { ok([img.width, img.height, ...g.getImageData(16, 16, 1, 1).data]); } catch (e) { fail(String(e)); }
        };
        img.onerror = () => fail('load failed');
        img.src = 'asset://localhost/' + encodeURIComponent(path);
      })`,
      picture,
    );
    expect(pixel.slice(0, 2)).toEqual([32, 32]);
    expect(pixel[5]).toBeGreaterThan(0); // alpha of the emblem's centre
  });

  it('answers asset:// ranges and errors with the page origin allowed', async () => {
    const file = join(app.home, 'digits.txt');
    writeFileSync(file, '0123456789');
    const got = await app.run<Array<[number, string | null, string]>>(
      `async (path) => {
        const url = 'asset://localhost/' + encodeURIComponent(path);
        const out = [];
        for (const init of [{}, { headers: { Range: 'bytes=2-4' } }, { headers: { Range: 'bytes=7-' } }]) {
          const r = await fetch(url, init);
          out.push([r.status, r.headers.get('content-range'), await r.text()]);
        }
        const missing = await fetch('asset://localhost/' + encodeURIComponent(path + '.missing'));
        out.push([missing.status, null, '']);
        return out;
      }`,
      file,
    );
    expect(got[0]).toEqual([200, null, '0123456789']);
    expect(got[1]).toEqual([206, 'bytes 2-4/10', '234']);
    expect(got[2]).toEqual([206, 'bytes 7-9/10', '789']);
    expect(got[3][0]).toBe(404);
  });

  it('refuses requests from another origin and requests without the key', async () => {
    const framed = await app.run<string>(
      `() => new Promise((ok) => {
        const f = document.createElement('iframe');
        f.sandbox = 'allow-scripts';
        f.srcdoc = '<script>const bridge = typeof window.__KELVANE__;' +
          'fetch("ipc://localhost/create_tag", {method: "POST", body: JSON.stringify({name: "from-frame"})})' +
          '.then(r => r.text()).then(t => parent.postMessage(bridge + " answered " + t, "*"),' +
          ' e => parent.postMessage(bridge + " refused", "*"));<' + '/script>';
        window.addEventListener('message', (e) => { f.remove(); ok(String(e.data)); }, { once: true });
        document.body.appendChild(f);
      })`,
    );
    expect(framed).toBe('undefined refused');
    const tags = await app.invoke<Array<{ name: string }>>('get_tags');
    expect(tags.map((t) => t.name)).not.toContain('from-frame');
    const keyless = await app.run<number>(
      `async () => (await fetch('ipc://localhost/get_vault_path', { method: 'POST', body: '{}' })).status`,
    );
    expect(keyless).toBe(403);
    expect(app.stderr()).toContain('wrong invoke key');
  });

  it('reads whole files directly on its own page, with the texts of asset://', async () => {
    const file = join(app.home, 'bytes ü.bin');
    writeFileSync(file, Buffer.from([0, 1, 2, 250, 255]));
    const fifo = join(app.home, 'fifo');
    execFileSync('mkfifo', [fifo]);
    // Sparse: 3 GiB on paper, nothing on disk.
    const huge = join(app.home, 'huge.bin');
    execFileSync('truncate', ['-s', '3G', huge]);
    const got = await app.run<{
      handedOver: string;
      bytes: number[];
      failures: Array<[string, string, number]>;
      huge: string;
    }>(
      `async (file, missing, folder, fifo, huge) => {
        const bytes = [...new Uint8Array(await window.__KELVANE__.readFile(file))];
        const failures = [];
        for (const path of [missing, folder, fifo]) {
          const direct = await window.__KELVANE__.readFile(path).then(() => 'read', (e) => e.message);
          const asset = await fetch('asset://localhost/' + encodeURIComponent(path));
          failures.push([direct, await asset.text(), asset.status]);
        }
        const tooLarge = await window.__KELVANE__.readFile(huge).then(() => 'read', (e) => e.message);
        return { handedOver: typeof window.__KELVANE_DIRECT_READ__, bytes, failures, huge: tooLarge };
      }`,
      file,
      join(app.home, 'missing.stl'),
      app.home,
      fifo,
      huge,
    );
    expect(got.handedOver).toBe('undefined');
    expect(got.bytes).toEqual([0, 1, 2, 250, 255]);
    expect(got.failures).toEqual([
      [`Error opening file ${join(app.home, 'missing.stl')}: No such file or directory`, expect.any(String), 404],
      [`Error opening file ${app.home}: Is a directory`, expect.any(String), 403],
      [`Error opening file ${fifo}: Not a regular file`, expect.any(String), 403],
    ]);
    for (const [direct, asset] of got.failures) expect(direct).toBe(asset);
    expect(got.huge).toBe(`File too large to read whole: ${huge} (3221225472 bytes; at most 2147483648)`);
  });

  it('has no direct read in a framed page of another origin', async () => {
    const framed = await app.run<string>(
      `() => new Promise((ok) => {
        const f = document.createElement('iframe');
        f.sandbox = 'allow-scripts';
        f.srcdoc = '<script>parent.postMessage([typeof window.__KELVANE__, typeof window.__KELVANE_DIRECT_READ__].join(), "*");<' + '/script>';
        window.addEventListener('message', (e) => { f.remove(); ok(String(e.data)); }, { once: true });
        document.body.appendChild(f);
      })`,
    );
    expect(framed).toBe('undefined,undefined');
  });

  it('has no direct read after a navigation to another origin, and has it again back home', async () => {
    const state = `return [location.href, typeof window.__KELVANE__, typeof window.__KELVANE_DIRECT_READ__, typeof window.__KELVANE__?.readFile].join()`;
    await app.driver.get('about:blank');
    await app.driver.wait(
      async () => (await app.driver.executeScript<string>('return location.href')) === 'about:blank',
      10_000,
    );
    expect(await app.driver.executeScript<string>(state)).toBe('about:blank,undefined,undefined,undefined');
    await app.driver.get('kelvane://localhost/models');
    await app.driver.wait(
      async () => (await app.driver.executeScript<string>('return document.readyState')) === 'complete',
      10_000,
    );
    expect(await app.driver.executeScript<string>(state)).toBe('kelvane://localhost/models,object,undefined,function');
  });

  it('keeps the main frame on its own origin', async () => {
    await app.run(`() => { location.href = 'https://example.org/'; }`);
    await new Promise((r) => setTimeout(r, 500));
    expect(await app.run<string>(`() => location.protocol`)).toBe('kelvane:');
  });

  it('cannot be made smaller than 900 by 600', async () => {
    await app.screenshot('shell');
    await app.driver.manage().window().setRect({ width: 500, height: 400 });
    await new Promise((r) => setTimeout(r, 500));
    const size = await app.run<[number, number]>(`() => [window.innerWidth, window.innerHeight]`);
    expect(size[0]).toBeGreaterThanOrEqual(900);
    expect(size[1]).toBeGreaterThanOrEqual(600);
  });
});
