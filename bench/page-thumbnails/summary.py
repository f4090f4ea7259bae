#!/usr/bin/env python3
"""Prints the page-thumbnail figures of each round and the median of the
change against the reference build, with their ratios.

Usage: summary.py <out-dir> <rounds>
"""
import json
import os
import statistics
import sys

out, rounds = sys.argv[1], int(sys.argv[2])
FIGURES = [
    ("thumbnails", lambda r: r["thumbnails"]),
    ("thumbnails/s", lambda r: r["thumbnails_per_second"]),
    ("web RSS before MB", lambda r: r["memory"]["before"]["rss_mb"]),
    ("web RSS peak MB", lambda r: r["memory"]["peak"]["rss_mb"]),
    ("web RSS 10 s after MB", lambda r: r["memory"]["after_10s"]["rss_mb"]),
    ("web PSS before MB", lambda r: r["memory"]["before"]["pss_mb"]),
    ("web PSS peak MB", lambda r: r["memory"]["peak"]["pss_mb"]),
    ("web PSS 10 s after MB", lambda r: r["memory"]["after_10s"]["pss_mb"]),
    ("RSS after - before MB", lambda r: r["memory"]["end_minus_before_rss_mb"]),
    ("  control: page alone MB", lambda r: r["memory"].get("control", {}).get("end_minus_before_rss_mb")),
    ("  queue's share MB", lambda r: r["memory"].get("queue_share_rss_mb")),
    ("frame median ms", lambda r: r["frames"]["median_ms"]),
    ("frame p95 ms", lambda r: r["frames"]["p95_ms"]),
    ("frame max ms", lambda r: r["frames"]["max_ms"]),
    ("frames over 100 ms", lambda r: r["frames"]["over_100_ms"]),
    ("frames over 250 ms", lambda r: r["frames"]["over_250_ms"]),
]

PREVIEW_FIGURES = [
    ("thumbnails", lambda r: r["thumbnails"]),
    ("thumbnails/s", lambda r: r["thumbnails_per_second"]),
    # A run whose page died before the preview answered has no "shown".
    ("preview shown (1/0)", lambda r: 1 if r["preview"].get("shown") and r["preview"].get("still_shown_at_end") else 0),
    ("page died (1/0)", lambda r: 1 if r.get("failed") else 0),
    ("frame median ms", lambda r: r["frames"]["median_ms"]),
    ("frame p95 ms", lambda r: r["frames"]["p95_ms"]),
    ("frame max ms", lambda r: r["frames"]["max_ms"]),
]
TYPING_FIGURES = [
    ("thumbnails made", lambda r: r["thumbnails_made"]),
    ("made while typing", lambda r: r["thumbnails_while_typing"]),
    ("key-to-frame median ms", lambda r: r["keystroke_to_frame"]["median_ms"]),
    ("key-to-frame p95 ms", lambda r: r["keystroke_to_frame"]["p95_ms"]),
    ("key-to-frame max ms", lambda r: r["keystroke_to_frame"]["max_ms"]),
]


def load(kind):
    runs = {side: [] for side in ("reference", "change")}
    for side in runs:
        for i in range(1, rounds + 1):
            path = os.path.join(out, f"{kind}-{side}-{i}.json")
            if os.path.exists(path):
                with open(path) as f:
                    runs[side].append(json.load(f))
    return runs


def table(title, runs, figures):
    print(f"\n{title}; per round reference | change")
    print(f"{'figure':24}" + "".join(f" {'round ' + str(i + 1):>17}" for i in range(rounds))
          + f" {'median ref':>11} {'median new':>11} {'new/ref':>8}")
    for name, get in figures:
        cells = []
        for i in range(rounds):
            ref = get(runs["reference"][i]) if i < len(runs["reference"]) else None
            new = get(runs["change"][i]) if i < len(runs["change"]) else None
            cells.append(f"{ref!s:>8}|{new!s:<8}")
        ref = [v for v in (get(r) for r in runs["reference"]) if v is not None]
        new = [v for v in (get(r) for r in runs["change"]) if v is not None]
        mr = statistics.median(ref) if ref else float("nan")
        mn = statistics.median(new) if new else float("nan")
        ratio = f"{mn / mr:8.2f}" if mr else f"{'-':>8}"
        print(f"{name:24}" + "".join(f" {c:>17}" for c in cells) + f" {mr:11.1f} {mn:11.1f} {ratio}")


runs = load("page-thumbnails")
table("page-side thumbnails, 200 models", runs, FIGURES)
print("targets (change): peak RSS < 1024 MB; RSS 10 s after within 150 MB of before; "
      ">= 3 thumbnails/s; frame p95 <= 50 ms; no frame over 250 ms")
table("the same queue with a preview shown throughout", load("page-thumbnails-preview"), PREVIEW_FIGURES)
print("targets (change): >= 2 thumbnails/s; the preview shown; frame p95 <= 100 ms")
table("typing a search on 3,000 models while the queue runs", load("page-thumbnails-typing"), TYPING_FIGURES)
print("target (change): keystroke-to-frame p95 <= 100 ms")
