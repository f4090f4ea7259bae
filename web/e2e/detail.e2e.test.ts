// End-to-end tests of the model detail panel's previews and of the page-side
// thumbnails in the application window. The vault is seeded straight into its
// folders and database (files copied, rows inserted), so the tests depend on
// no import command.

import { spawnSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { By, type WebElement } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { threeMfPackage } from '../src/lib/geometry/meshFixtures';
import { bigStl } from './bigModels';
import {
  allModels,
  makeHome,
  removeHome,
  startApp,
  testdataDir,
  waitForScript,
  waitForSelector,
  type App,
} from './harness';
import { seedVault, type Seed } from './seedVault';

// A glTF cube (positions and indices in an embedded buffer).
function gltfCube(): Uint8Array {
  const p = [-1, -1, -1, 1, -1, -1, 1, 1, -1, -1, 1, -1, -1, -1, 1, 1, -1, 1, 1, 1, 1, -1, 1, 1];
  const idx = [
    0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4, 3, 7, 6, 3, 6, 2, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5,
  ];
  const buf = Buffer.alloc(p.length * 4 + idx.length * 2);
  p.forEach((v, i) => buf.writeFloatLE(v, i * 4));
  idx.forEach((v, i) => buf.writeUInt16LE(v, p.length * 4 + i * 2));
  const gltf = {
    asset: { version: '2.0' },
    scene: 0,
    scenes: [{ nodes: [0] }],
    nodes: [{ mesh: 0 }],
    meshes: [{ primitives: [{ attributes: { POSITION: 0 }, indices: 1, material: 0 }] }],
    materials: [
      { pbrMetallicRoughness: { baseColorFactor: [0.85, 0.3, 0.2, 1], metallicFactor: 0, roughnessFactor: 0.6 } },
    ],
    buffers: [{ byteLength: buf.length, uri: `data:application/octet-stream;base64,${buf.toString('base64')}` }],
    bufferViews: [
      { buffer: 0, byteOffset: 0, byteLength: p.length * 4, target: 34962 },
      { buffer: 0, byteOffset: p.length * 4, byteLength: idx.length * 2, target: 34963 },
    ],
    accessors: [
      { bufferView: 0, componentType: 5126, count: 8, type: 'VEC3', min: [-1, -1, -1], max: [1, 1, 1] },
      { bufferView: 1, componentType: 5123, count: idx.length, type: 'SCALAR' },
    ],
  };
  return new TextEncoder().encode(JSON.stringify(gltf));
}

// A glTF square with its own texture (a PNG embedded as a data URI).
function texturedGltf(png: string): Uint8Array {
  const p = [-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0];
  const uv = [0, 1, 1, 1, 1, 0, 0, 0];
  const idx = [0, 1, 2, 0, 2, 3];
  const buf = Buffer.alloc(p.length * 4 + uv.length * 4 + idx.length * 2);
  p.forEach((v, i) => buf.writeFloatLE(v, i * 4));
  uv.forEach((v, i) => buf.writeFloatLE(v, p.length * 4 + i * 4));
  idx.forEach((v, i) => buf.writeUInt16LE(v, (p.length + uv.length) * 4 + i * 2));
  const gltf = {
    asset: { version: '2.0' },
    scene: 0,
    scenes: [{ nodes: [0] }],
    nodes: [{ mesh: 0 }],
    meshes: [{ primitives: [{ attributes: { POSITION: 0, TEXCOORD_0: 1 }, indices: 2, material: 0 }] }],
    materials: [{ pbrMetallicRoughness: { baseColorTexture: { index: 0 }, metallicFactor: 0 } }],
    textures: [{ source: 0 }],
    images: [{ uri: `data:image/png;base64,${readFileSync(png).toString('base64')}` }],
    buffers: [{ byteLength: buf.length, uri: `data:application/octet-stream;base64,${buf.toString('base64')}` }],
    bufferViews: [
      { buffer: 0, byteOffset: 0, byteLength: p.length * 4 },
      { buffer: 0, byteOffset: p.length * 4, byteLength: uv.length * 4 },
      { buffer: 0, byteOffset: (p.length + uv.length) * 4, byteLength: idx.length * 2 },
    ],
    accessors: [
      { bufferView: 0, componentType: 5126, count: 4, type: 'VEC3', min: [-1, -1, 0], max: [1, 1, 0] },
      { bufferView: 1, componentType: 5126, count: 4, type: 'VEC2' },
      { bufferView: 2, componentType: 5123, count: idx.length, type: 'SCALAR' },
    ],
  };
  return new TextEncoder().encode(JSON.stringify(gltf));
}

const mesh = (rel: string) => join(testdataDir, 'meshes', rel);
const drawingFile = (rel: string) => join(testdataDir, 'drawings', rel);

async function openLibrary(app: App, type: '3D Models' | 'Laser & Cut Models'): Promise<void> {
  await app.driver.get('kelvane://localhost/models');
  // Counted in the page: a node handle of an element the page redraws while
  // the driver reads it fails as stale.
  await waitForSelector(app, '[data-testid="library-count"]', true, 20_000);
  await app.driver.findElement(By.xpath(`//button[contains(., "${type}")]`)).click();
  await waitForSelector(app, '[data-testid="library-loading"]', false, 20_000);
}

async function select(app: App, id: string): Promise<WebElement> {
  // The card may be drawn anew (a thumbnail arriving) between finding and clicking it.
  for (let attempt = 0; ; attempt++) {
    try {
      const card = await app.driver.wait(async () => {
        const found = await app.driver.findElements(By.css(`[data-testid="model-card"][data-model-id="${id}"]`));
        return found[0] ?? null;
      }, 20_000);
      await card!.click();
      break;
    } catch (e) {
      if (attempt >= 3 || !String(e).includes('Stale')) throw e;
    }
  }
  return app.driver.wait(
    async () => (await app.driver.findElements(By.css('[data-testid="model-detail-panel"]')))[0] ?? null,
    10_000,
  ) as Promise<WebElement>;
}

function pngInfo(file: string) {
  const b = readFileSync(file);
  return {
    signature: b.subarray(1, 4).toString(),
    width: b.readUInt32BE(16),
    height: b.readUInt32BE(20),
    colourType: b[25],
  };
}

describe('detail panel previews', () => {
  let app: App;
  const home = makeHome('detail');
  const src = mkdtempSync(join(tmpdir(), 'kelvane-detail-src-'));
  const broken = join(src, 'broken.glb');
  writeFileSync(broken, 'this is not a glTF file');
  const tinyThumb = join(src, 'thumb.png');
  copyFileSync(join(testdataDir, 'images', 'png', 'libpng', 'pngsuite', 'basn6a08.png'), tinyThumb);
  const seeds: Seed[] = [
    {
      id: 'stl',
      name: 'Calibration Cube',
      category: 'THREE_D',
      extension: 'stl',
      from: mesh('stl/trimesh/20mm-xyz-cube.stl'),
      thumbnail: tinyThumb,
    },
    { id: 'gltf', name: 'Red Cube', category: 'THREE_D', extension: 'gltf', from: gltfCube(), thumbnail: tinyThumb },
    { id: 'broken', name: 'Broken Part', category: 'THREE_D', extension: 'glb', from: broken, thumbnail: tinyThumb },
    {
      id: 'svg',
      name: 'Polygon Drawing',
      category: 'LASER_VECTOR',
      extension: 'svg',
      from: drawingFile('svg/trimesh/polygon.svg'),
    },
    {
      id: 'dxf',
      name: 'Wrench',
      category: 'LASER_VECTOR',
      extension: 'dxf',
      from: drawingFile('dxf/trimesh/wrench.dxf'),
    },
    {
      id: 'png',
      name: 'Engraving',
      category: 'LASER_RASTER',
      extension: 'png',
      from: join(testdataDir, 'images', 'png', 'libpng', 'pngsuite', 'basn2c08.png'),
      thumbnail: tinyThumb,
    },
    {
      id: 'ai',
      name: 'Sign Outline',
      category: 'LASER_VECTOR',
      extension: 'ai',
      from: drawingFile('svg/trimesh/polygon.svg'),
    },
  ];

  beforeAll(async () => {
    mkdirSync(join(home, 'Documents'), { recursive: true });
    seedVault(home, seeds);
    app = await startApp({ home });
  });

  afterAll(async () => {
    await app?.close();
    await removeHome(home);
    rmSync(src, { recursive: true, force: true });
  });

  it('shows an STL model in the 3D preview with its print estimate', async () => {
    await openLibrary(app, '3D Models');
    const panel = await select(app, 'stl');
    await waitForScript(app, "return !!document.querySelector('[data-model-shown]')");
    await panel.findElement(By.xpath('.//*[normalize-space()="Filament"]'));
    expect(await panel.findElement(By.xpath('.//*[starts-with(normalize-space(), "Vol: 7.9 cm³")]')).getText()).toBe(
      'Vol: 7.9 cm³ · PLA 1.75mm',
    );
    await app.screenshot('detail-stl');
  });

  it('shows a glTF model with its own material', async () => {
    const panel = await select(app, 'gltf');
    await waitForScript(app, `return !!document.querySelector('[data-model-shown$="Red-Cube.gltf"]')`);
    expect(await panel.findElements(By.css('[data-testid="print-estimate"]'))).toHaveLength(0);
    await app.screenshot('detail-gltf');
  });

  it('shows "Preview unavailable" for a broken 3D file, then a good one again', async () => {
    const panel = await select(app, 'broken');
    const notice = await waitForScript<string>(
      app,
      "return [...document.querySelectorAll('[role=alert]')].map(e => e.textContent).find(t => t.includes('Preview unavailable'))",
    );
    expect(notice).toMatch(/^⚠️Preview unavailable.+/);
    await app.screenshot('detail-broken');
    await select(app, 'stl');
    await waitForScript(app, `return !!document.querySelector('[data-model-shown$="Calibration-Cube.stl"]')`);
    expect(await panel.isDisplayed()).toBe(true);
  });

  it('shows an SVG drawing inline and stores a thumbnail for it', async () => {
    await openLibrary(app, 'Laser & Cut Models');
    await select(app, 'svg');
    await waitForScript(app, "return !!document.querySelector('[data-testid=svg-drawing] svg')");
    await app.screenshot('detail-svg');
    const stored = await app.driver.wait(async () => {
      const m = (await allModels(app)).find((x) => x.id === 'svg');
      return m?.thumbnail_path ?? null;
    }, 20_000);
    const info = pngInfo(stored!);
    expect(info).toMatchObject({ signature: 'PNG', width: 256, height: 256 });
  });

  it('draws a DXF drawing on its canvas', async () => {
    await select(app, 'dxf');
    await waitForScript(
      app,
      "const c = document.querySelector('[data-testid=dxf-canvas]'); return c && c.style.display !== 'none'",
    );
    await app.screenshot('detail-dxf');
  });

  it('shows a PNG picture', async () => {
    await select(app, 'png');
    await waitForScript(
      app,
      "const i = document.querySelector('[data-testid=image-preview] img'); return i && i.complete && i.naturalWidth > 0",
    );
    await app.screenshot('detail-png');
  });

  it('shows the laser-file card for an .ai file', async () => {
    const panel = await select(app, 'ai');
    const card = await panel.findElement(By.css('[data-testid="laser-file-info"]'));
    expect(await card.getText()).toContain('Laser File');
    expect(await card.getText()).toContain(
      'No preview available for this format. Open the file in your laser software to view it.',
    );
    await app.screenshot('detail-ai');
  });
});

describe('page-side thumbnails', () => {
  let app: App;
  const home = makeHome('thumbs');
  const seeds: Seed[] = [
    {
      id: 'oldest',
      name: 'Unit Sphere',
      category: 'THREE_D',
      extension: 'stl',
      from: mesh('stl/trimesh/unit_sphere.STL'),
    },
    {
      id: 'middle',
      name: 'Tray Bottom',
      category: 'THREE_D',
      extension: 'stl',
      from: mesh('stl/generated/1002_tray_bottom_binary_by_admesh.stl'),
    },
    {
      id: 'newest',
      name: 'Seven Eighths',
      category: 'THREE_D',
      extension: 'stl',
      from: mesh('stl/trimesh/7_8ths_cube.stl'),
    },
  ];

  beforeAll(async () => {
    mkdirSync(join(home, 'Documents'), { recursive: true });
    seedVault(home, seeds);
    app = await startApp({ home });
  });

  afterAll(async () => {
    await app?.close();
    await removeHome(home);
  });

  it('renders three STL models one after another, newest first, as 800x800 transparent PNGs', async () => {
    await openLibrary(app, '3D Models');
    const stored = await app.driver.wait(async () => {
      const models = await allModels(app);
      return models.every((m) => m.thumbnail_path) ? models : null;
    }, 60_000);
    const byId = new Map(stored!.map((m) => [m.id, m.thumbnail_path!]));
    for (const path of byId.values()) {
      expect(pngInfo(path)).toEqual({ signature: 'PNG', width: 800, height: 800, colourType: 6 });
      // The top left corner lies outside the model: fully transparent.
      const corner = spawnSync('convert', [path, '-format', '%[fx:int(255*p{0,0}.a)]', 'info:'], { encoding: 'utf8' });
      if (corner.status === 0) expect(corner.stdout.trim()).toBe('0');
    }
    const saved = ['newest', 'middle', 'oldest'].map((id) => statSync(byId.get(id)!).mtimeMs);
    expect(saved[0]).toBeLessThanOrEqual(saved[1]!);
    expect(saved[1]).toBeLessThanOrEqual(saved[2]!);
    // Each card now shows its picture.
    for (const id of byId.keys()) {
      await waitForSelector(app, `[data-testid="model-card"][data-model-id="${id}"] img`, true, 10_000);
    }
    await app.screenshot('thumbnails-three-stl');
  });
});

// A 3MF package holding one tetrahedron: the page reads the package and the
// worker draws what it made of it.
function threeMfTetrahedron(): Uint8Array {
  return threeMfPackage(
    [
      [0, 0, 0],
      [20, 0, 0],
      [0, 20, 0],
      [0, 0, 20],
    ],
    [
      [0, 2, 1],
      [0, 1, 3],
      [0, 3, 2],
      [1, 2, 3],
    ],
  );
}

describe('page-side thumbnail of a 3MF model', () => {
  let app: App;
  const home = makeHome('thumbs-3mf');

  beforeAll(async () => {
    mkdirSync(join(home, 'Documents'), { recursive: true });
    seedVault(home, [
      { id: 'tetra', name: 'Tetrahedron', category: 'THREE_D', extension: '3mf', from: threeMfTetrahedron() },
    ]);
    app = await startApp({ home });
  });

  afterAll(async () => {
    await app?.close();
    await removeHome(home);
  });

  it('stores an 800x800 PNG that is not blank', async () => {
    await openLibrary(app, '3D Models');
    const stored = await app.driver.wait(async () => {
      const models = await allModels(app);
      return models[0]?.thumbnail_path ?? null;
    }, 60_000);
    expect(pngInfo(stored!)).toEqual({ signature: 'PNG', width: 800, height: 800, colourType: 6 });
    // The model lies in the middle of the picture: its centre is drawn.
    const centre = spawnSync('convert', [stored!, '-format', '%[fx:int(255*p{400,400}.a)]', 'info:'], {
      encoding: 'utf8',
    });
    if (centre.status === 0) expect(Number(centre.stdout.trim())).toBeGreaterThan(0);
  });
});

describe('page-side thumbnails keep nothing', () => {
  let app: App;
  const home = makeHome('thumbs-keep');
  const picture = join(testdataDir, 'images', 'png', 'libpng', 'pngsuite', 'basn6a08.png');
  const stl = [
    '20mm-xyz-cube.stl',
    '7_8ths_cube.stl',
    'angle_block.STL',
    'busted.STL',
    'cylinder.stl',
    'featuretype.STL',
    'idler_riser.STL',
    'plate_holes.STL',
    'round.stl',
    'teapot.stl',
    'unit_sphere.STL',
    '1002_tray_bottom.STL',
  ];
  const obj = ['box.obj', 'ico4.obj', 'rabbit.obj', 'tube.obj'];
  const good: Seed[] = [
    ...stl.map((f, i): Seed => ({
      id: `stl${i}`,
      name: `Part ${i}`,
      category: 'THREE_D',
      extension: 'stl',
      from: mesh(`stl/trimesh/${f}`),
    })),
    ...obj.map((f, i): Seed => ({
      id: `obj${i}`,
      name: `Shape ${i}`,
      category: 'THREE_D',
      extension: 'obj',
      from: mesh(`obj/trimesh/${f}`),
    })),
    { id: 'gltf0', name: 'Cube A', category: 'THREE_D', extension: 'gltf', from: gltfCube() },
    { id: 'gltf1', name: 'Cube B', category: 'THREE_D', extension: 'gltf', from: gltfCube() },
    { id: 'tex0', name: 'Sign A', category: 'THREE_D', extension: 'gltf', from: texturedGltf(picture) },
    { id: 'tex1', name: 'Sign B', category: 'THREE_D', extension: 'gltf', from: texturedGltf(picture) },
  ];
  // Empty STLs: no facets (84 bytes) and no bytes at all.
  const empty: Seed[] = [
    {
      id: 'empty0',
      name: 'No Facets',
      category: 'THREE_D',
      extension: 'stl',
      from: mesh('stl/trimesh/emptyIO/stl_empty_bin.stl'),
    },
    { id: 'empty1', name: 'No Bytes', category: 'THREE_D', extension: 'stl', from: new Uint8Array(0) },
  ];

  beforeAll(async () => {
    mkdirSync(join(home, 'Documents'), { recursive: true });
    app = await startApp({ home });
  });

  afterAll(async () => {
    await app?.close();
    await removeHome(home);
  });

  it('renders 20 models leaving the renderer and the loaded-file cache as before, and skips empty STLs quietly', async () => {
    // Watch for uncaught errors and warnings before the library page is shown.
    await app.driver.get('kelvane://localhost/settings');
    await app.driver.wait(async () => (await app.driver.findElements(By.css('a[href="/models"]'))).length > 0, 20_000);
    await app.run(`() => {
      const seen = (window.__SEEN__ = { errors: [], warnings: [] });
      window.addEventListener('error', (e) => seen.errors.push(String(e.message)));
      window.addEventListener('unhandledrejection', (e) => seen.errors.push(String(e.reason)));
      const warn = console.warn.bind(console);
      console.warn = (...a) => { seen.warnings.push(a.map(String).join(' ')); warn(...a); };
    }`);
    seedVault(home, [...empty, ...good]);
    await app.driver.findElement(By.css('a[href="/models"]')).click();
    interface Seen {
      record: {
        start: { geometries: number; textures: number } | null;
        after: Array<{ geometries: number; textures: number; loadedFiles: number }>;
        maxLoadedFiles: number;
        drawn: { geometries: number; textures: number };
      };
      loadedFiles: number;
      errors: string[];
      warnings: string[];
    }
    const read = () =>
      app.run<Seen | null>(`() => {
        const t = window.__KELVANE_TEST__?.thumbnails;
        return t ? { record: t.record, loadedFiles: t.loadedFiles(), errors: window.__SEEN__.errors, warnings: window.__SEEN__.warnings } : null;
      }`);
    const total = good.length + empty.length;
    const seen = (await app.driver.wait(
      async () => {
        const s = await read();
        return s && s.record.after.length >= total ? s : null;
      },
      120_000,
      'the queue never finished',
    ))!;

    expect(seen.record.after).toHaveLength(total);
    // The models did reach the renderer (the textured glTF with its picture)...
    expect(seen.record.drawn.geometries).toBeGreaterThan(seen.record.start!.geometries);
    expect(seen.record.drawn.textures).toBeGreaterThan(seen.record.start!.textures);
    // ...and none of them stayed on it.
    for (const after of seen.record.after) {
      expect({ geometries: after.geometries, textures: after.textures }).toEqual(seen.record.start);
    }
    expect(seen.record.maxLoadedFiles).toBe(1); // the one being captured, the panel being closed
    expect(seen.loadedFiles).toBe(0);
    expect(seen.errors).toEqual([]);
    expect(seen.warnings.filter((w) => /deprecated/i.test(w))).toEqual([]);

    const models = await app.driver.wait(async () => {
      const list = await allModels(app);
      return list.filter((m) => m.thumbnail_path).length === good.length ? list : null;
    }, 30_000);
    const withPicture = new Set(models!.filter((m) => m.thumbnail_path).map((m) => m.id));
    expect(withPicture).toEqual(new Set(good.map((m) => m.id)));
    await app.screenshot('thumbnails-twenty');
  });
});

// A measurement more than a check: run it with KELVANE_E2E_HEAVY=1.
describe.skipIf(!process.env.KELVANE_E2E_HEAVY)('a 50 MB STL', () => {
  let app: App;
  // Made when it runs: a skipped test leaves no folders behind.
  let home: string;
  let src: string;

  beforeAll(async () => {
    home = makeHome('big');
    src = mkdtempSync(join(tmpdir(), 'kelvane-big-src-'));
    mkdirSync(join(home, 'Documents'), { recursive: true });
    const file = join(src, 'big.stl');
    writeFileSync(file, bigStl(1_000_000));
    const thumb = join(src, 'thumb.png');
    copyFileSync(join(testdataDir, 'images', 'png', 'libpng', 'pngsuite', 'basn6a08.png'), thumb);
    seedVault(home, [
      { id: 'big', name: 'Million Triangles', category: 'THREE_D', extension: 'stl', from: file, thumbnail: thumb },
    ]);
    app = await startApp({ home });
  });

  afterAll(async () => {
    await app?.close();
    await removeHome(home);
    rmSync(src, { recursive: true, force: true });
  });

  it('shows its first frame and its estimate; reports the times', async () => {
    await openLibrary(app, '3D Models');
    const started = Date.now();
    const panel = await select(app, 'big');
    await waitForScript(app, "return !!document.querySelector('[data-model-shown]')", 60_000);
    const firstFrameMs = Date.now() - started;
    await panel.findElement(By.xpath('.//*[starts-with(normalize-space(), "Vol: ")]'));
    const estimateMs = Date.now() - started;
    console.log(`50 MB STL: first 3D frame ${firstFrameMs} ms after selection, estimate shown after ${estimateMs} ms`);
    await app.screenshot('detail-50mb-stl');
    expect(firstFrameMs).toBeGreaterThan(0);
  });
});
