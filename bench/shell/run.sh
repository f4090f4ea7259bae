#!/usr/bin/env bash
# Shell benchmarks: IPC round trip (1,000 sequential get_vault_path calls from
# the page, against the command driver doing the same calls without a window),
# asset:// and direct-read throughput for a 100 MB file (against a plain read
# of the file with dd in the same run), selecting a 50 MB and a 200 MB STL
# (first frame, longest frame gap, estimate shown), start-up to first paint,
# and idle resident memory.
# Usage: bench/shell/run.sh [build-dir] [baseline-build-dir]   (default:
# build). A baseline build (another checkout's) times the STL selection too,
# in the same run. Results go to bench/out/shell.json and standard output.
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$repo/build}" && pwd)"
export KELVANE_BIN="$build/kelvane" KELVANE_INVOKE="$build/kelvane-invoke"
export KELVANE_E2E_SCREENS="$build/e2e-screens" KELVANE_BENCH_OUT="$repo/bench/out"
if [ -n "${2:-}" ]; then export KELVANE_BASELINE_BIN="$(cd "$2" && pwd)/kelvane"; fi
# A fresh D-Bus session has no accessibility bus yet; activating it costs GTK
# seconds at start. A desktop session has it running, so leave it out here.
export NO_AT_BRIDGE=1
cd "$repo/web"
xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- \
  npx vitest run -c "$repo/bench/shell/vitest.bench.config.ts"
