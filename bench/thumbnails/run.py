#!/usr/bin/env python3
"""Times native thumbnails and large-file imports against reference tools.

In one run, in a temporary folder:
  (a) makes the bench pictures (6000x4000 JPEG, 4000x4000 RGBA PNG, 3000x2000
      16-bit PNG, 2000x2000 BMP, 1000x1000 GIF, 4000x3000 WebP, and 200
      3000x2000 JPEGs) with vips and ImageMagick, then for each picture times
      import_model through the command driver (one process per import, which
      copies the file, makes the thumbnail and writes the row) against
      `vipsthumbnail --size 256x256`, `vips resize` with the Lanczos3 kernel
      (full decode) and ImageMagick `convert -filter Lanczos -resize 256x256`;
      then imports the 200 JPEGs in one driver process;
  (b) times import_model of a 2 GB file against `cp --reflink=auto`;
  and reads the driver's peak memory (maximum resident set size) while it
  thumbnails the 6000x4000 JPEG.

Prints the median of each measurement and the ratios to the references.

Usage: bench/thumbnails/run.py [--driver PATH] [--runs N] [--skip-big]
"""
import argparse
import json
import os
import re
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CONVERT = "/usr/bin/convert-im6.q16" if os.path.exists("/usr/bin/convert-im6.q16") else "convert"


def run(cmd, **kw):
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kw)


CPU = {}


def timed(cmd, runs, stdin_text=None, env=None, before=None):
    """Median wall time of `cmd`; its median CPU time (user + system, all
    threads) is kept in CPU[id(cmd)] since wall time suffers on a busy machine."""
    times, cpus = [], []
    for _ in range(runs):
        if before:
            before()
        r0 = resource.getrusage(resource.RUSAGE_CHILDREN)
        t0 = time.perf_counter()
        subprocess.run(cmd, check=True, input=stdin_text, text=True, env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append(time.perf_counter() - t0)
        r1 = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpus.append((r1.ru_utime - r0.ru_utime) + (r1.ru_stime - r0.ru_stime))
    CPU["last"] = statistics.median(cpus)
    return statistics.median(times)


def make_pictures(d):
    """The bench pictures, made with vips (and ImageMagick for the BMP)."""
    def texture(name, w, h, bands):
        # Smooth structure plus fine grain, like a photo rather than a flat fill.
        planes = []
        for b in range(bands):
            p = f"{d}/{name}-p{b}.v"
            run(["vips", "perlin", p, str(w), str(h), "--cell-size", str(64 + 48 * b)])
            pl = f"{d}/{name}-l{b}.v"
            run(["vips", "linear", p, pl, "100", "128"])
            g = f"{d}/{name}-g{b}.v"
            run(["vips", "gaussnoise", g, str(w), str(h), "--sigma", "8", "--mean", "0"])
            s = f"{d}/{name}-s{b}.v"
            run(["vips", "add", pl, g, s])
            planes.append(s)
        joined = f"{d}/{name}-j.v"
        if bands == 1:
            shutil.copy(planes[0], joined)
        else:
            run(["vips", "bandjoin", " ".join(planes), joined])
        return joined

    pics = {}
    rgb = texture("rgb6000", 6000, 4000, 3)
    u8 = f"{d}/rgb6000-u8.v"
    run(["vips", "linear", rgb, u8, "1", "0", "--uchar"])
    pics["jpeg 6000x4000"] = f"{d}/photo.jpg"
    run(["vips", "jpegsave", u8, pics["jpeg 6000x4000"], "--Q", "90"])

    rgba = texture("rgba4000", 4000, 4000, 4)
    rgba8 = f"{d}/rgba4000-u8.v"
    run(["vips", "linear", rgba, rgba8, "1", "0", "--uchar"])
    pics["png rgba 4000x4000"] = f"{d}/rgba.png"
    run(["vips", "copy", rgba8, pics["png rgba 4000x4000"] + "[compression=6]"])

    rgb3 = texture("rgb3000", 3000, 2000, 3)
    u16 = f"{d}/rgb3000-u16.v"
    run(["vips", "linear", rgb3, u16, "256", "0"])
    u16c = f"{d}/rgb3000-u16c.v"
    run(["vips", "cast", u16, u16c, "ushort"])
    u16i = f"{d}/rgb3000-u16i.v"
    run(["vips", "copy", u16c, u16i, "--interpretation", "rgb16"])
    pics["png 16-bit 3000x2000"] = f"{d}/deep.png"
    run(["vips", "pngsave", u16i, pics["png 16-bit 3000x2000"], "--bitdepth", "16"])

    bmp_src = f"{d}/bmp-src.png"
    run(["vips", "crop", u8, bmp_src, "0", "0", "2000", "2000"])
    pics["bmp 2000x2000"] = f"{d}/picture.bmp"
    run([CONVERT, bmp_src, "BMP3:" + pics["bmp 2000x2000"]])

    gif_src = f"{d}/gif-src.v"
    run(["vips", "crop", u8, gif_src, "0", "0", "1000", "1000"])
    pics["gif 1000x1000"] = f"{d}/anim.gif"
    run(["vips", "gifsave", gif_src, pics["gif 1000x1000"]])

    webp_src = f"{d}/webp-src.v"
    run(["vips", "crop", u8, webp_src, "0", "0", "4000", "3000"])
    pics["webp 4000x3000"] = f"{d}/picture.webp"
    run(["vips", "webpsave", webp_src, pics["webp 4000x3000"], "--Q", "85"])

    batch_src = f"{d}/batch-src.v"
    run(["vips", "crop", u8, batch_src, "0", "0", "3000", "2000"])
    batch_one = f"{d}/batch-one.jpg"
    run(["vips", "jpegsave", batch_src, batch_one, "--Q", "90"])
    batch = []
    os.makedirs(f"{d}/batch")
    for i in range(200):
        p = f"{d}/batch/photo{i:03d}.jpg"
        shutil.copy(batch_one, p)
        batch.append(p)
    for f in os.listdir(d):
        if f.endswith(".v"):
            os.remove(os.path.join(d, f))
    return pics, batch


def request(path):
    return json.dumps({"cmd": "import_model", "args": {"filePath": path}})


def picture_size(path):
    out = subprocess.run(["vipsheader", path], capture_output=True, text=True, check=True).stdout
    m = re.search(r"(\d+)x(\d+)", out)
    return int(m.group(1)), int(m.group(2))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--driver", default=os.environ.get("KELVANE_INVOKE",
                                                       os.path.join(REPO, "build", "kelvane-invoke")))
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--skip-big", action="store_true", help="leave out the 2 GB import")
    args = ap.parse_args()
    if not os.access(args.driver, os.X_OK):
        sys.exit(f"driver not found: {args.driver} (build it first)")
    for tool in ("vips", "vipsthumbnail", "vipsheader", CONVERT):
        if not shutil.which(tool):
            sys.exit(f"{tool} not installed (scripts/deps.sh)")

    work = tempfile.mkdtemp(prefix="kelvane-bench-thumbs-")
    try:
        home = os.path.join(work, "home")
        os.makedirs(home)
        env = dict(os.environ, HOME=home)
        # Start-up makes the vault and the database once.
        subprocess.run([args.driver], input='{"cmd":"initialize_vault","args":{}}\n', text=True,
                       env=env, check=True, stdout=subprocess.DEVNULL)
        print("making the bench pictures ...", flush=True)
        pics, batch = make_pictures(work)
        out = os.path.join(work, "out.png")

        # What a driver process costs by itself (start-up, a command, exit).
        base = timed([args.driver], args.runs, env=env,
                     stdin_text='{"cmd":"get_vault_path","args":{}}\n')
        print(f"\n(a) thumbnails, median of {args.runs} runs, seconds "
              f"(driver process alone: {base:.3f})")
        print(f"{'picture':24} {'import_model':>12} {'vipsthumb':>10} {'vips resize':>11}"
              f" {'convert':>9} {'ratio':>7} {'net ratio':>9}")
        worst = 0.0
        cpu_rows = []
        for name, path in pics.items():
            w, h = picture_size(path)
            scale = 256.0 / max(w, h)
            ours = timed([args.driver], args.runs, stdin_text=request(path) + "\n", env=env)
            ours_cpu = CPU["last"]
            vt = timed(["vipsthumbnail", path, "--size", "256x256", "-o", out], args.runs)
            vt_cpu = CPU["last"]
            vr = timed(["vips", "resize", path, out, f"{scale:.8f}", "--kernel", "lanczos3"],
                       args.runs)
            vr_cpu = CPU["last"]
            im = timed([CONVERT, path, "-filter", "Lanczos", "-resize", "256x256", out],
                       max(1, args.runs // 2))
            im_cpu = CPU["last"]
            cpu_rows.append(f"{name:24} {ours_cpu:12.3f} {vt_cpu:10.3f} {vr_cpu:11.3f}"
                            f" {im_cpu:9.3f} {ours_cpu / min(vt_cpu, vr_cpu):7.2f}")
            ratio = ours / min(vt, vr)
            net = max(ours - base, 0.0) / min(vt, vr)
            worst = max(worst, ratio)
            print(f"{name:24} {ours:12.3f} {vt:10.3f} {vr:11.3f} {im:9.3f} {ratio:7.2f}"
                  f" {net:9.2f}")
        print(f"worst ratio import_model / faster libvips command: {worst:.2f} (target <= 1.2); "
              "net ratio leaves out the driver process's own cost")

        print(f"\nthe same, CPU seconds (user + system) of each process")
        print(f"{'picture':24} {'import_model':>12} {'vipsthumb':>10} {'vips resize':>11}"
              f" {'convert':>9} {'ratio':>7}")
        print("\n".join(cpu_rows))

        lines = "".join(request(p) + "\n" for p in batch)
        r0 = resource.getrusage(resource.RUSAGE_CHILDREN)
        t0 = time.perf_counter()
        res = subprocess.run([args.driver], input=lines, text=True, env=env, check=True,
                             capture_output=True)
        batch_time = time.perf_counter() - t0
        r1 = resource.getrusage(resource.RUSAGE_CHILDREN)
        batch_cpu = (r1.ru_utime - r0.ru_utime) + (r1.ru_stime - r0.ru_stime)
        thumbs = sum(1 for l in res.stdout.splitlines()
                     if json.loads(l).get("ok", {}).get("thumbnail_path"))
        print(f"batch: {len(batch)} JPEGs 3000x2000 in one driver process: {batch_time:.2f} s, "
              f"{len(batch) / batch_time:.1f} pictures/s, {thumbs} thumbnails (target >= 20/s); "
              f"CPU {batch_cpu:.2f} s, {len(batch) / batch_cpu:.1f} pictures per CPU second")

        outdir = os.path.join(work, "vt-batch")
        os.makedirs(outdir)
        vt_batch = timed(["vipsthumbnail", "--size", "256x256", "-o", outdir + "/%s.png"] + batch, 1)
        vt_batch_cpu = CPU["last"]
        print(f"reference: vipsthumbnail on the same 200 in one process: {vt_batch:.2f} s, "
              f"{len(batch) / vt_batch:.1f} pictures/s; CPU {vt_batch_cpu:.2f} s, "
              f"{len(batch) / vt_batch_cpu:.1f} pictures per CPU second")

        res = subprocess.run(["/usr/bin/time", "-v", args.driver],
                             input=request(pics["jpeg 6000x4000"]) + "\n", text=True, env=env,
                             capture_output=True, check=True)
        rss = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", res.stderr).group(1))
        print(f"peak memory of the driver, 6000x4000 JPEG: {rss / 1024:.1f} MB (target < 200 MB)")

        if not args.skip_big:
            print("\n(b) 2 GB file, median of 3 runs, seconds")
            big = os.path.join(work, "big.bin")
            with open(big, "wb") as f:
                block = os.urandom(1 << 20)
                for _ in range(2048):
                    f.write(block)
            dst = os.path.join(work, "big-copy.bin")

            os.sync()

            def clean():
                if os.path.exists(dst):
                    os.remove(dst)
                shutil.rmtree(os.path.join(home, "Documents", "Kelvane", "models"),
                              ignore_errors=True)
                os.makedirs(os.path.join(home, "Documents", "Kelvane", "models"))
                os.sync()

            # Interleaved, so that neither tool runs while the other's copy
            # is still being written back.
            ours_runs, cp_runs = [], []
            for _ in range(3):
                ours_runs.append(timed([args.driver], 1, stdin_text=request(big) + "\n",
                                       env=env, before=clean))
                cp_runs.append(timed(["cp", "--reflink=auto", big, dst], 1, before=clean))
            clean()
            ours, cp = statistics.median(ours_runs), statistics.median(cp_runs)
            print(f"import_model {ours:.3f}  cp --reflink=auto {cp:.3f}  ratio {ours / cp:.2f} "
                  f"(target <= 1.1); without the driver process's own cost "
                  f"{max(ours - base, 0.0) / cp:.2f}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
