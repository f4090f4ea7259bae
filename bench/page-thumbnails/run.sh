#!/usr/bin/env bash
# Page-side thumbnails of a library of 200 STL/OBJ/GLB models of 0.1 to 5 MB
# (made from ../shared/testdata/meshes): opens the library page, lets the
# thumbnail queue finish and reports the web process's memory (RSS and PSS)
# before, at the peak and 10 s after the queue, thumbnails per second and the
# frame gaps while the queue runs. Then the same queue with a 3D preview shown
# throughout (thumbnails per second, the page's frames as the preview turns,
# whether the preview showed), and a library of 3,000 models typing a search
# at one key per 120 ms while its queue runs (keystroke to next frame). The same run measures a reference build
# (today's main, built elsewhere) with the same models, alternating the two
# builds round by round so that both see the same machine load.
#
# Usage: bench/page-thumbnails/run.sh <reference-build-dir> [build-dir] [rounds]
#   build-dir defaults to build; rounds to 2; KELVANE_BENCH_ORDER="change
#   reference" measures this build first in each round. Both builds with
#   -DKELVANE_AUTOMATION=ON. Figures go to bench/out/page-thumbnails-*.json and
#   a summary with the ratios to standard output.
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
source "$repo/bench/lib/alternate.sh"
bench_builds 2 "$@"
models="$(mktemp -d /tmp/kelvane-bench-models-XXXXXX)"
trap 'rm -rf "$models"' EXIT
export KELVANE_BENCH_MODELS="$models"
alternate_builds "$reference" "$build" "$rounds" "$repo/bench/page-thumbnails/vitest.bench.config.ts"
python3 "$repo/bench/page-thumbnails/summary.py" "$out" "$rounds"
