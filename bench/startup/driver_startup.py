#!/usr/bin/env python3
"""Start-up of the command driver on a large vault: exec to the answer of one
request (get_vault_path), so the time is the vault's preparation (folders,
schema, migrations, checks) plus the process's own start. A vault of N models
(100,000 by default) is laid out once, then each build runs against a copy of
it, alternated, and the medians are compared.

Usage: bench/startup/driver_startup.py --driver BUILD/kelvane-invoke
           [--reference REF/kelvane-invoke] [--models N] [--runs N]
"""
import argparse
import os
import shutil
import sqlite3
import statistics
import subprocess
import tempfile
import time

SCHEMA = """
PRAGMA journal_mode=WAL;
CREATE TABLE models (id TEXT PRIMARY KEY, name TEXT NOT NULL, description TEXT,
  category TEXT NOT NULL, extension TEXT NOT NULL, original_filename TEXT NOT NULL,
  file_path TEXT NOT NULL, thumbnail_path TEXT, metadata TEXT, created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL, maker_category TEXT NOT NULL DEFAULT 'other');
CREATE TABLE projects (id TEXT PRIMARY KEY, name TEXT NOT NULL, created_at TEXT NOT NULL,
  folder_path TEXT DEFAULT '', notes TEXT DEFAULT '');
CREATE TABLE project_models (id TEXT PRIMARY KEY, project_id TEXT NOT NULL,
  model_id TEXT NOT NULL, FOREIGN KEY (project_id) REFERENCES projects(id) ON DELETE CASCADE,
  FOREIGN KEY (model_id) REFERENCES models(id) ON DELETE CASCADE, UNIQUE(project_id, model_id));
CREATE TABLE tags (id TEXT PRIMARY KEY, name TEXT NOT NULL UNIQUE);
CREATE TABLE model_tags (id TEXT PRIMARY KEY, model_id TEXT NOT NULL, tag_id TEXT NOT NULL,
  FOREIGN KEY (model_id) REFERENCES models(id) ON DELETE CASCADE,
  FOREIGN KEY (tag_id) REFERENCES tags(id) ON DELETE CASCADE, UNIQUE(model_id, tag_id));
"""


def make_vault(home, models):
    vault = os.path.join(home, "Documents", "Kelvane")
    for sub in ("files", "thumbnails", "db", "projects", "models"):
        os.makedirs(os.path.join(vault, sub), exist_ok=True)
    project = "p0000000-0000-4000-8000-000000000000"
    pdir = os.path.join(vault, "projects", project)
    os.makedirs(os.path.join(pdir, "files"))
    db = sqlite3.connect(os.path.join(vault, "db", "vault.db"))
    db.executescript(SCHEMA)
    db.execute("INSERT INTO projects VALUES (?, 'P', '2024-01-01T00:00:00+00:00', ?, '')",
               (project, pdir))
    ts = "2024-01-01T00:00:00+00:00"
    db.executemany(
        "INSERT INTO models VALUES (?, ?, NULL, 'THREE_D', 'stl', ?, ?, NULL, "
        "'{\"file_size\":1}', ?, ?, 'other')",
        ((f"m{i:07d}", f"part{i}", f"part{i}.stl", f"{pdir}/files/part{i}.stl", ts, ts)
         for i in range(models)))
    db.executemany("INSERT INTO project_models VALUES (?, ?, ?)",
                   ((f"l{i:07d}", project, f"m{i:07d}") for i in range(models)))
    db.commit()
    db.close()


def one_run(driver, home):
    env = dict(os.environ, HOME=home)
    start = time.perf_counter()
    out = subprocess.run([driver], input=b'{"cmd":"get_vault_path"}\n', env=env,
                         capture_output=True, check=True)
    elapsed = time.perf_counter() - start
    assert out.stdout.startswith(b'{"ok":'), out
    return elapsed * 1000


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--driver", required=True)
    ap.add_argument("--reference", default="/work/ref/build/kelvane-invoke")
    ap.add_argument("--models", type=int, default=100_000)
    ap.add_argument("--runs", type=int, default=21)
    args = ap.parse_args()
    with tempfile.TemporaryDirectory() as work:
        seed = os.path.join(work, "seed")
        make_vault(seed, args.models)
        builds = {"reference": args.reference, "this build": args.driver}
        homes = {}
        for name in builds:
            homes[name] = os.path.join(work, name.replace(" ", "-"))
            shutil.copytree(seed, homes[name])
            one_run(builds[name], homes[name])  # the first start migrates / warms the cache
        times = {name: [] for name in builds}
        for _ in range(args.runs):
            for name, driver in builds.items():
                times[name].append(one_run(driver, homes[name]))
        med = {name: statistics.median(t) for name, t in times.items()}
        for name in builds:
            print(f"{name}: median {med[name]:.2f} ms over {args.runs} runs "
                  f"(min {min(times[name]):.2f})")
        print(f"ratio this/reference: {med['this build'] / med['reference']:.3f}")


if __name__ == "__main__":
    main()
