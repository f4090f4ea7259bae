#!/usr/bin/env bash
# bench/library-page/run.sh for a reference build (today's main, built
# elsewhere, left untouched) and for this one, alternating round by round so
# that both see the same machine load. Figures go to
# bench/out/library-page-<side>-<round>/.
#
# Usage: bench/library-page/compare.sh <reference-build-dir> [build-dir] [rounds]
#   build-dir defaults to build; rounds to 1.
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
reference="$(cd "$1" && pwd)"
build="$(cd "${2:-$repo/build}" && pwd)"
rounds="${3:-1}"
for round in $(seq 1 "$rounds"); do
  for side in reference change; do
    dir="$reference"; [ "$side" = change ] && dir="$build"
    out="$repo/bench/out/library-page-$side-$round"
    mkdir -p "$out"
    KELVANE_E2E_SCREENS="$out" "$repo/bench/library-page/run.sh" "$dir" > "$out/log.txt" 2>&1 || {
      tail -40 "$out/log.txt"; exit 1; }
    echo "== $side $round"; cat "$out/library-5000.json"
  done
done
