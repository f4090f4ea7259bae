#!/usr/bin/env bash
# What card pictures cost: 5,000 stored thumbnails of 800 by 800 pixels asked
# for as a card asks (asset:// with a size), with an empty cache and again
# with a warm one: pictures per second, bytes answered, and the cache's size
# on disk. The reference build (today's main, built elsewhere) runs the same
# requests in the same run, alternating round by round; it answers the
# stored files themselves.
#
# Usage: bench/card-pictures/run.sh <reference-build-dir> [build-dir] [rounds]
#   build-dir defaults to build; rounds to 1. Both builds with
#   -DKELVANE_AUTOMATION=ON. Figures go to bench/out/card-pictures-*.json.
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
source "$repo/bench/lib/alternate.sh"
bench_builds 1 "$@"
alternate_builds "$reference" "$build" "$rounds" "$repo/bench/card-pictures/vitest.bench.config.ts" card-pictures.bench
cat "$out"/card-pictures-*.json
