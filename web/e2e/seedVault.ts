// Seeds a vault straight into its folders and database (files copied, rows
// inserted), so that a test depends on no import command.

import { spawnSync } from 'node:child_process';
import { copyFileSync, mkdirSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { runDriver } from './harness';

export interface Seed {
  id: string;
  name: string;
  category: string;
  extension: string;
  /** Source file to copy, or the bytes to write. */
  from: string | Uint8Array;
  thumbnail?: string;
}

/** Copies the files into the vault and inserts their rows, oldest first. */
export function seedVault(home: string, seeds: Seed[], options: { after?: number } = {}): Map<string, string> {
  const vault = runDriver(home, [{ cmd: 'get_vault_path' }])[0]!.ok as string;
  const q = (v: string | null) => (v === null ? 'NULL' : `'${v.replace(/'/g, "''")}'`);
  // The running window may be writing too (thumbnails): take the write lock first, waiting for it.
  const lines = ['.timeout 10000', 'BEGIN IMMEDIATE;'];
  const paths = new Map<string, string>();
  const base = Date.UTC(2026, 0, 5, 12) + (options.after ?? 0) * 1000;
  seeds.forEach((m, i) => {
    const dir = join(vault, 'models', m.id);
    mkdirSync(dir, { recursive: true });
    const file = join(dir, `${m.name.replace(/\W+/g, '-')}.${m.extension}`);
    if (typeof m.from === 'string') copyFileSync(m.from, file);
    else writeFileSync(file, m.from);
    paths.set(m.id, file);
    const at = new Date(base + i * 1000).toISOString().replace('Z', '+00:00');
    const meta = JSON.stringify({ file_size: statSync(file).size });
    lines.push(
      `INSERT INTO models (id, name, description, category, extension, original_filename, file_path, thumbnail_path, metadata, created_at, updated_at, maker_category) VALUES (${q(m.id)}, ${q(m.name)}, NULL, ${q(m.category)}, ${q(m.extension)}, ${q(`${m.name}.${m.extension}`)}, ${q(file)}, ${q(m.thumbnail ?? null)}, ${q(meta)}, ${q(at)}, ${q(at)}, 'other');`,
    );
  });
  lines.push('COMMIT;');
  const run = spawnSync('sqlite3', [join(vault, 'db', 'vault.db')], { input: lines.join('\n'), encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`sqlite3 failed: ${run.stderr}`);
  return paths;
}
