// Seeds a vault of many 3D models straight into its database, for the tests
// and benchmarks of long grids: start-up through the command driver makes the
// folders and the schema, then the rows go in through sqlite3 in one
// transaction (importing thousands of files one by one is not what is
// measured or tested). Every model gets a thumbnail file of its own.

import { spawnSync } from 'node:child_process';
import { linkSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { deflateSync } from 'node:zlib';
import { runDriver } from './harness';

export interface LargeVaultOptions {
  models: number;
  projects: number;
  /** Models per project (the rest are solo). */
  perProject: number;
  /** A real-sized picture per model (else one shared 1x1 picture). */
  fullThumbnails: boolean;
}

// A 1x1 PNG.
export const tinyPng =
  'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==';

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(data: Buffer): number {
  let c = 0xffffffff;
  for (const byte of data) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type: string, data: Buffer): Buffer {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

// An 800x800 RGB picture the size of a rendered thumbnail: a shaded disc
// with a little grain on a plain background (about 100 KB, like a render).
export function thumbnailPng(size = 800): Buffer {
  const raw = Buffer.alloc(size * (size * 3 + 1));
  let seed = 7;
  for (let y = 0; y < size; y++) {
    const row = y * (size * 3 + 1);
    raw[row] = 0;
    for (let x = 0; x < size; x++) {
      seed = (seed * 1103515245 + 12345) & 0x7fffffff;
      const dx = x - size / 2,
        dy = y - size / 2;
      const inside = dx * dx + dy * dy < (size * 0.35) ** 2;
      const grain = inside ? (seed >> 16) & 1 : 0;
      const shade = inside ? 120 + Math.round((60 * (size - x - y)) / size) : 236;
      const i = row + 1 + x * 3;
      raw[i] = shade + grain;
      raw[i + 1] = shade + grain;
      raw[i + 2] = Math.min(255, shade + 8 + grain);
    }
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(size, 0);
  ihdr.writeUInt32BE(size, 4);
  ihdr[8] = 8; // bit depth
  ihdr[9] = 2; // RGB
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr),
    chunk('IDAT', deflateSync(raw)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

const q = (s: string | null) => (s === null ? 'NULL' : `'${s.replace(/'/g, "''")}'`);

export interface SeededProject {
  id: string;
  name: string;
  modelIds: string[];
}

// Model i is named "Part i" and made i seconds after 2026-01-01 (so the last
// is the newest); projects "Set k" are spread evenly over the list, each
// holding `perProject` consecutive models.
export function seedLargeVault(home: string, options: LargeVaultOptions): SeededProject[] {
  const [answer] = runDriver(home, [{ cmd: 'get_vault_path' }]);
  if (!answer || !('ok' in answer)) throw new Error(`get_vault_path failed: ${JSON.stringify(answer?.err)}`);
  const vault = answer.ok as string;
  const thumbs = join(vault, 'thumbnails');
  mkdirSync(thumbs, { recursive: true });
  const shared = join(thumbs, 'bench.png');
  writeFileSync(shared, options.fullThumbnails ? thumbnailPng() : Buffer.from(tinyPng.split(',')[1], 'base64'));

  const { models, projects, perProject } = options;
  const spacing = projects > 0 ? models / projects : Infinity;
  const owner = new Map<number, number>();
  for (let k = 0; k < projects; k++) {
    const start = Math.round(k * spacing);
    for (let j = 0; j < perProject && start + j < models; j++) owner.set(start + j, k);
  }

  const seeded: SeededProject[] = [];
  const lines = ['BEGIN;'];
  const base = Date.UTC(2026, 0, 1);
  for (let i = 0; i < models; i++) {
    const id = `bench-${String(i).padStart(5, '0')}`;
    const at = new Date(base + i * 1000).toISOString().replace('Z', '+00:00');
    const file = join(vault, 'models', id, `${id}.stl`);
    // Distinct files, so the page decodes each picture as it would real ones.
    let thumb = shared;
    if (options.fullThumbnails) {
      thumb = join(thumbs, `${id}.png`);
      linkSync(shared, thumb);
    }
    lines.push(
      `INSERT INTO models (id, name, description, category, extension, original_filename, file_path, thumbnail_path, metadata, created_at, updated_at, maker_category) VALUES (${q(id)}, ${q(`Part ${i}`)}, NULL, 'THREE_D', 'stl', ${q(`part-${i}.stl`)}, ${q(file)}, ${q(thumb)}, '{"file_size":84}', ${q(at)}, ${q(at)}, 'other');`,
    );
    const k = owner.get(i);
    if (k === undefined) continue;
    if (seeded[k] === undefined) {
      seeded[k] = { id: `bench-project-${k}`, name: `Set ${k}`, modelIds: [] };
      lines.push(
        `INSERT INTO projects (id, name, created_at) VALUES (${q(seeded[k].id)}, ${q(seeded[k].name)}, ${q(at)});`,
      );
    }
    seeded[k].modelIds.push(id);
    lines.push(
      `INSERT INTO project_models (id, project_id, model_id) VALUES (${q(`${seeded[k].id}-${i}`)}, ${q(seeded[k].id)}, ${q(id)});`,
    );
  }
  lines.push('COMMIT;');
  const run = spawnSync('sqlite3', [join(vault, 'db', 'vault.db')], { input: lines.join('\n'), encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`sqlite3 failed: ${run.stderr}`);
  return seeded;
}
