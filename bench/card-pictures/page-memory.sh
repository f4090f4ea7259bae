#!/usr/bin/env bash
# What the library page holds in the web process while it shows the pictures
# of 200 models (stored thumbnails of 800 by 800 pixels) over the settings
# page, for a reference build (today's main, built elsewhere) and this one,
# alternating round by round (page-memory.bench.ts). Target: at most 40 MB.
#
# Usage: bench/card-pictures/page-memory.sh <reference-build-dir> [build-dir] [rounds]
#   build-dir defaults to build; rounds to 2. Both builds with
#   -DKELVANE_AUTOMATION=ON. Figures go to bench/out/page-memory-*.json.
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
source "$repo/bench/lib/alternate.sh"
bench_builds 2 "$@"
alternate_builds "$reference" "$build" "$rounds" "$repo/bench/card-pictures/vitest.bench.config.ts" page-memory.bench
python3 - "$out" "$rounds" <<'PY'
import json, sys
out, rounds = sys.argv[1], int(sys.argv[2])
for r in range(1, rounds + 1):
    for side in ('reference', 'change'):
        try:
            f = json.load(open(f'{out}/page-memory-{side}-{r}.json'))
        except OSError:
            continue
        print(f"{side}-{r}: +{f['page_minus_settings_rss_mb']} MB RSS, +{f['page_minus_settings_pss_mb']} MB PSS,"
              f" by kind {f['page_minus_settings_by_kind_mb']}, pictures {f['page']['natural_sizes']}")
PY
