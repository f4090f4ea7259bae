#!/usr/bin/env python3
"""Times extract_zip_to_project against bsdtar, unzip and 7z.

Builds about 200 MB of mixed content (binary STL-like meshes, OBJ text,
PNG-like zlib data and incompressible bytes; no entry is named as a raster
picture, so no thumbnails are made), packs it once per compression method
(stored, deflate and bzip2 by Info-ZIP zip; deflate64, LZMA and XZ by 7-Zip;
Zstandard by the small writer below, which runs the zstd tool on each file
and assembles the ZIP records itself), then extracts every archive with each
tool that reads its method and with the command driver, all into the same
file system (the work folder, tmpfs by default), in one run; each timing is
the median of N runs after one untimed warm-up run.

Prints, per method and tool, the median wall time, the throughput in MB/s of
uncompressed data, the CPU time, and the driver's ratio to the fastest other
tool, plus the driver's peak resident memory (GNU time, package "time").

With --small N (default 1000; 0 leaves it out) it also times the archives
makers download: N real meshes of 5 to 200 KB from the shared test corpus
(../shared/testdata/meshes) in a few sub-folders, deflate and stored, with
the vault and every tool's output on the disk (--small-work, /var/tmp by
default; not tmpfs), where creating files and committing rows cost what they
cost for a user. --small-only skips the large-file cases.

Usage: bench/zip/zip_bench.py [--driver PATH] [--work DIR] [--runs N] [--mb N]
                              [--small N] [--small-work DIR] [--small-only]
                              [--compare LABEL=PATH ...]
"""
import argparse
import json
import os
import random
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import zlib

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PROJECT_ID = "bbbbbbbb-0000-4000-8000-000000000001"


def make_payload(root, total_mb, seed=1):
    """Writes the mixed files below root/payload; returns (names, total bytes)."""
    rng = random.Random(seed)
    base = os.path.join(root, "payload")
    os.makedirs(base)
    budget = total_mb * 1000 * 1000
    shares = [("meshes", 0.40), ("objs", 0.25), ("textures", 0.15), ("blobs", 0.20)]
    total = 0
    names = []
    for kind, share in shares:
        folder = os.path.join(base, kind)
        os.makedirs(folder)
        left = int(budget * share)
        i = 0
        while left > 0:
            size = min(left, rng.randint(2_000_000, 6_000_000))
            if kind == "meshes":
                name, data = "part%03d.stl" % i, stl_like(rng, size)
            elif kind == "objs":
                name, data = "model%03d.obj" % i, obj_like(rng, size)
            elif kind == "textures":
                name, data = "texture%03d.png.dat" % i, png_like(rng, size)
            else:
                name, data = "blob%03d.bin" % i, rng.randbytes(size)
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
            names.append(os.path.join(kind, name))
            total += len(data)
            left -= len(data)
            i += 1
    return base, names, total


def stl_like(rng, size):
    count = max(1, (size - 84) // 50)
    out = bytearray(b"binary stl".ljust(80, b" "))
    out += struct.pack("<I", count)
    grid = [round(rng.uniform(-50, 50), 2) for _ in range(4096)]
    for t in range(count):
        normal = (0.0, 0.0, 1.0) if t % 3 else (1.0, 0.0, 0.0)
        verts = [grid[(t * 7 + k * 13) % 4096] for k in range(9)]
        out += struct.pack("<12fH", *normal, *verts, 0)
    return bytes(out[:size])


def obj_like(rng, size):
    lines = []
    n = 0
    while n < size:
        if rng.random() < 0.6:
            line = "v %.4f %.4f %.4f\n" % (rng.uniform(-100, 100), rng.uniform(-100, 100), rng.uniform(0, 50))
        else:
            a = rng.randint(1, 100000)
            line = "f %d %d %d\n" % (a, a + 1, a + 2)
        lines.append(line)
        n += len(line)
    return "".join(lines).encode()[:size]


def png_like(rng, size):
    # zlib-compressed rows of a noisy gradient, as inside a PNG: hardly
    # compressible any further.
    out = bytearray(b"\x89PNG\r\n\x1a\n")
    while len(out) < size:
        row = bytes((x + rng.randint(0, 40)) & 0xFF for x in range(4096))
        out += zlib.compress(row * 16, 6)
    return bytes(out[:size])


def zip_with_zstd(payload, names, archive, level=3):
    """A ZIP whose entries are Zstandard (method 93), each compressed by the
    zstd tool; local headers, central directory and end record written here."""
    with open(archive, "wb") as out:
        central = bytearray()
        for name in names:
            path = os.path.join(payload, name)
            with open(path, "rb") as f:
                data = f.read()
            packed = subprocess.run(["zstd", "-q", "-%d" % level, "-c", path], check=True,
                                    stdout=subprocess.PIPE).stdout
            crc = zlib.crc32(data) & 0xFFFFFFFF
            raw = name.encode()
            offset = out.tell()
            out.write(struct.pack("<IHHHHHIIIHH", 0x04034B50, 63, 0, 93, 0, 0, crc, len(packed),
                                  len(data), len(raw), 0))
            out.write(raw)
            out.write(packed)
            central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 63, 63, 0, 93, 0, 0, crc,
                                   len(packed), len(data), len(raw), 0, 0, 0, 0, 0, offset)
            central += raw
        cd_at = out.tell()
        out.write(central)
        out.write(struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(names), len(names), len(central),
                              cd_at, 0))


def build_archives(root, payload, names):
    archives = {}
    listing = " ".join(names)
    recipes = [
        ("stored", "zip -q -0 {a} {n}"),
        ("deflate", "zip -q {a} {n}"),
        ("bzip2", "zip -q -Z bzip2 {a} {n}"),
        ("deflate64", "7z a -tzip -mm=Deflate64 {a} {n} >/dev/null"),
        ("lzma", "7z a -tzip -mm=LZMA {a} {n} >/dev/null"),
        ("xz", "7z a -tzip -mm=XZ {a} {n} >/dev/null"),
    ]
    for method, recipe in recipes:
        a = os.path.join(root, method + ".zip")
        t = time.time()
        subprocess.run(recipe.format(a=a, n=listing), shell=True, check=True, cwd=payload)
        archives[method] = a
        print("  packed %-9s %6.1f MB in %.0f s" % (method, os.path.getsize(a) / 1e6, time.time() - t),
              flush=True)
    a = os.path.join(root, "zstd.zip")
    zip_with_zstd(payload, names, a)
    archives["zstd"] = a
    print("  packed %-9s %6.1f MB" % ("zstd", os.path.getsize(a) / 1e6), flush=True)
    return archives


def run_timed(cmd, stdin_text=None, env=None):
    """Runs cmd under GNU time; returns (seconds, peak RSS in KiB, exit status,
    standard output, CPU seconds). The peak is measured by time(1), a small process, since
    a child forked from this interpreter would inherit its high-water mark."""
    fd, rss_file = tempfile.mkstemp()
    os.close(fd)
    try:
        t = time.perf_counter()
        p = subprocess.run(["/usr/bin/time", "-f", "%M %U %S", "-o", rss_file] + cmd,
                           input=stdin_text.encode() if stdin_text else None,
                           stdin=None if stdin_text else subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
        secs = time.perf_counter() - t
        with open(rss_file) as f:
            fields = f.read().split("\n")[-2].split()
        peak, cpu = int(fields[0]), float(fields[1]) + float(fields[2])
    finally:
        os.unlink(rss_file)
    return secs, peak, p.returncode, p.stdout, cpu


def setup_vault(home, driver, out_dir):
    env = dict(os.environ, HOME=home)
    subprocess.run([driver], input=b'{"cmd":"initialize_vault","args":{}}\n', env=env, check=True,
                   stdout=subprocess.DEVNULL)
    db = os.path.join(home, "Documents", "Kelvane", "db", "vault.db")
    subprocess.run(["sqlite3", db, "INSERT INTO projects (id, name, created_at, folder_path) VALUES "
                    "('%s', 'bench', '2024-01-01T00:00:00+00:00', '%s')" % (PROJECT_ID, out_dir)],
                   check=True)
    return env


MESHES = os.path.join(os.path.dirname(REPO), "shared", "testdata", "meshes")


def small_meshes(low=5_000, high=200_000):
    """The corpus meshes of low..high bytes, as (name, path), sorted by path."""
    found = []
    for folder, _, files in os.walk(MESHES):
        for name in files:
            path = os.path.join(folder, name)
            if name.lower().endswith((".stl", ".obj")) and low <= os.path.getsize(path) <= high:
                found.append((name, path))
    return sorted(found, key=lambda f: f[1])


def small_files_case(args, tools_for):
    """Times N small meshes in eight sub-folders, deflate and stored."""
    meshes = small_meshes()
    if not meshes:
        print("small files: no meshes of 5-200 KB under %s" % MESHES)
        return
    root = tempfile.mkdtemp(prefix="kelvane-zip-small-", dir=args.small_work)
    try:
        payload = os.path.join(root, "payload")
        names, total = [], 0
        for i in range(args.small):
            name, src = meshes[i % len(meshes)]
            stem, ext = os.path.splitext(name)
            rel = os.path.join("set%d" % (i % 8), "%s_%04d%s" % (stem, i, ext))
            os.makedirs(os.path.dirname(os.path.join(payload, rel)), exist_ok=True)
            shutil.copyfile(src, os.path.join(payload, rel))
            names.append(rel)
            total += os.path.getsize(src)
        archives = {}
        for method, flag in (("deflate", ""), ("stored", "-0")):
            a = os.path.join(root, "small_%s.zip" % method)
            subprocess.run("zip -q %s %s -r set*" % (flag, a), shell=True, check=True, cwd=payload)
            archives[method] = a
        print("small files: %d meshes (%d distinct), %.1f MB, in %s (%s)" %
              (len(names), len(meshes), total / 1e6, root, file_system_of(root)), flush=True)
        out = os.path.join(root, "out")
        home = os.path.join(root, "home")
        rows = {}
        tools = tools_for(out)
        drivers = {"kelvane": args.driver}
        for extra in args.compare or []:
            label, path = extra.split("=", 1)
            drivers["kelvane:" + label] = path
            tools["kelvane:" + label] = None
        for method, archive in archives.items():
            # Runs interleaved tool by tool, so that a change in the machine's
            # load falls on every tool alike.
            times = {tool: [] for tool in tools}
            failed = set()
            for run in range(args.runs + 1):
                for tool, make in tools.items():
                    if tool in failed:
                        continue
                    shutil.rmtree(out, ignore_errors=True)
                    os.makedirs(out)
                    if tool in drivers:
                        # A fresh vault each run: the same rows to write every time.
                        shutil.rmtree(home, ignore_errors=True)
                        os.makedirs(home)
                        env = setup_vault(home, drivers[tool], out)
                        subprocess.run(["sync"], check=True)
                        line = json.dumps({"cmd": "extract_zip_to_project",
                                           "args": {"projectId": PROJECT_ID, "zipPath": archive}})
                        secs, _, rc, answer, _ = run_timed([drivers[tool]], line + "\n", env)
                        ok = rc == 0 and answer.startswith(b'{"ok"')
                    else:
                        subprocess.run(["sync"], check=True)
                        secs, _, rc, _, _ = run_timed(make(archive))
                        ok = rc == 0
                    if not ok:
                        print("  %s failed on small %s" % (tool, method), flush=True)
                        failed.add(tool)
                    elif run:
                        times[tool].append(secs)
            rows[method] = {t: statistics.median(v) for t, v in times.items() if v and t not in failed}
            for tool, secs in rows[method].items():
                print("  small %-8s %-8s %7.3f s  %6.3f ms/entry  (runs: %s)" %
                      (method, tool, secs, secs * 1e3 / len(names),
                       " ".join("%.3f" % t for t in times[tool])), flush=True)
        print()
        print("%-14s %9s %9s %9s %9s   %s" % ("small files", "kelvane", "bsdtar", "unzip", "7z",
                                              "each driver / bsdtar"))
        for method, row in rows.items():
            cells = ["%7.3f s" % row[t] if t in row else "%9s" % "n/a"
                     for t in ("kelvane", "bsdtar", "unzip", "7z")]
            ratios = ["%s %.2fx" % (d, row[d] / row["bsdtar"]) for d in drivers
                      if d in row and "bsdtar" in row]
            print("%-14s %s   %s" % (method, " ".join(cells), ", ".join(ratios)))
        print()
    finally:
        shutil.rmtree(root, ignore_errors=True)


def file_system_of(path):
    return subprocess.run(["stat", "-f", "-c", "%T", path], stdout=subprocess.PIPE,
                          text=True).stdout.strip()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--driver", default=os.environ.get("KELVANE_INVOKE", os.path.join(REPO, "build", "kelvane-invoke")))
    ap.add_argument("--work", default="/dev/shm" if os.path.isdir("/dev/shm") else None)
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--mb", type=int, default=200)
    ap.add_argument("--methods", default="stored,deflate,deflate64,bzip2,lzma,xz,zstd")
    ap.add_argument("--keep", help="folder to build the archives in and keep; reused when it holds them")
    ap.add_argument("--small", type=int, default=1000, help="entries of the small-file case (0: none)")
    ap.add_argument("--small-work", default="/var/tmp")
    ap.add_argument("--small-only", action="store_true")
    ap.add_argument("--compare", action="append", metavar="LABEL=PATH",
                    help="another driver build timed beside --driver in the same run")
    args = ap.parse_args()
    if not os.access(args.driver, os.X_OK):
        sys.exit("driver not found: %s (build it first)" % args.driver)

    def tools_for(out):
        return {
            "kelvane": None,
            "bsdtar": lambda a: ["bsdtar", "-xf", a, "-C", out],
            "unzip": lambda a: ["unzip", "-q", "-o", a, "-d", out],
            "7z": lambda a: ["7z", "x", "-y", "-o" + out, a],
        }

    if args.small:
        small_files_case(args, tools_for)
    if args.small_only:
        return

    root = args.keep or tempfile.mkdtemp(prefix="kelvane-zip-bench-", dir=args.work)
    index = os.path.join(root, "archives.json")
    try:
        print("work folder:", root, flush=True)
        if args.keep and os.path.exists(index):
            with open(index) as f:
                saved = json.load(f)
            names, total, archives = saved["names"], saved["total"], saved["archives"]
        else:
            os.makedirs(root, exist_ok=True)
            payload, names, total = make_payload(root, args.mb)
            archives = build_archives(root, payload, names)
            with open(index, "w") as f:
                json.dump({"names": names, "total": total, "archives": archives}, f)
        print("payload: %d files, %.1f MB" % (len(names), total / 1e6), flush=True)
        out = os.path.join(root, "out")
        home = os.path.join(root, "home")
        shutil.rmtree(home, ignore_errors=True)
        os.makedirs(home)
        env = setup_vault(home, args.driver, out)

        tools = tools_for(out)
        # The driver's own start-up (libraries, vault, schema) with a command
        # that does nothing, to tell it apart from the extraction.
        walls, cpus = [], []
        for run in range(args.runs + 1):
            secs, _, _, _, cpu = run_timed([args.driver], '{"cmd":"get_vault_path","args":{}}\n', env)
            if run:
                walls.append(secs)
                cpus.append(cpu)
        startup = (statistics.median(walls), statistics.median(cpus))
        print("  driver start-up alone: %.3f s wall, %.3f s cpu" % startup, flush=True)

        drivers = {"kelvane": args.driver}
        for extra in args.compare or []:
            label, path = extra.split("=", 1)
            drivers["kelvane:" + label] = path
            tools["kelvane:" + label] = None

        results = {}
        for method in args.methods.split(","):
            archive = archives[method]
            results[method] = {}
            for tool, make in tools.items():
                times, peaks, cpus, ok = [], [], [], True
                for run in range(args.runs + 1):
                    shutil.rmtree(out, ignore_errors=True)
                    os.makedirs(out)
                    if tool in drivers:
                        line = json.dumps({"cmd": "extract_zip_to_project",
                                           "args": {"projectId": PROJECT_ID, "zipPath": archive}})
                        secs, peak, rc, answer, cpu = run_timed([drivers[tool]], line + "\n", env)
                        ok = rc == 0 and answer.startswith(b'{"ok"')
                        if not ok:
                            print("  %s failed on %s: %s" % (tool, method, answer[:200]), flush=True)
                    else:
                        secs, peak, rc, _, cpu = run_timed(make(archive))
                        ok = rc == 0
                    if not ok:
                        break
                    if run == 0:
                        continue  # warm-up: page cache, first-use costs
                    times.append(secs)
                    peaks.append(peak)
                    cpus.append(cpu)
                if ok:
                    med = statistics.median(times)
                    cpu = statistics.median(cpus)
                    results[method][tool] = (med, total / 1e6 / med, max(peaks), cpu)
                    print("  %-9s %-12s %7.3f s %8.1f MB/s  cpu %7.3f s  peak %6.1f MB" %
                          (method, tool, med, total / 1e6 / med, cpu, max(peaks) / 1024), flush=True)
                else:
                    results[method][tool] = None
                    print("  %-9s %-12s n/a (cannot read this method)" % (method, tool), flush=True)
        others = [t for t in tools if t not in drivers]
        print()
        print("%-9s %10s %10s %10s %10s   %s" % ("method", "kelvane", "bsdtar", "unzip", "7z",
                                                "each driver / fastest other (net of start-up)"))
        for method, row in results.items():
            cells = ["%7.1f MB/s" % row[t][1] if row.get(t) else "%12s" % "n/a"
                     for t in ["kelvane"] + others]
            fastest = min((row[t][0] for t in others if row.get(t)), default=None)
            ratios = ["%s %.2fx (%.2fx)" % (d, fastest / row[d][0],
                                            fastest / max(1e-9, row[d][0] - startup[0]))
                      for d in drivers if fastest and row.get(d)]
            print("%-9s %s   %s" % (method, " ".join(cells), ", ".join(ratios)))
        print()
        print("CPU seconds (user + system; 7z runs several threads):")
        for method, row in results.items():
            print("%-9s %s" % (method, " ".join("%s %.3f" % (t, row[t][3]) if row.get(t) else "%s n/a" % t
                                                for t in tools)))
        for d in drivers:
            peak = max((r[d][2] for r in results.values() if r.get(d)), default=0)
            print("%s peak RSS over all methods: %.1f MB" % (d, peak / 1024))
    finally:
        if not args.keep:
            shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
