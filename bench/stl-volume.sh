#!/usr/bin/env bash
# Times the page's STL volume on a generated 50 MB binary STL (a million
# triangles) in Node, against the 3D engine's STL loader on the same bytes.
set -euo pipefail
cd "$(dirname "$0")/../web"
[ -d node_modules ] || npm ci --no-audit --no-fund
npx vitest bench --run src/lib/geometry/volume.bench.ts
