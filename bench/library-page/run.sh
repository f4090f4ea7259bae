#!/usr/bin/env bash
# Times the model library page in the application window with a vault of
# 10,000 models (400 projects of four, the rest solo, every model with a
# thumbnail): the get_models answer in the page against the command driver
# answering the same query without a window, the first frame with a card,
# keystroke-to-frame delays and the longest frame gap while typing a search
# at one key per 120 ms, and the tiles kept in the document. Then, with 5,000
# models (400 projects of four, the rest solo, each model with a full-sized
# thumbnail of its own) in a 1280 by 800 window: the first card, the frame
# intervals while the grid and the list scroll by 60 px a frame (also with
# one cost taken away at a time: pictures, row z-indexes, card effects, card
# text, card painting, row layers; and with a layer per row added), the
# frame intervals over stretches of cards never seen before, in turn with and
# without their pictures (what a picture costs the first time), the
# whole library's get_models on its own (answer time, the frame gap it holds,
# the page's parse time, and the start-up update check's answer time), and
# keystroke-to-frame delays.
#
# Usage: bench/library-page/run.sh [build-dir]   (default: build; a build
# with -DKELVANE_AUTOMATION=ON). Figures go to standard output and to
# library-10000.json and library-5000.json in $KELVANE_E2E_SCREENS (default
# <build-dir>/e2e-screens). compare.sh runs it for a reference build too.
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$repo/build}" && pwd)"
export KELVANE_BIN="$build/kelvane" KELVANE_INVOKE="$build/kelvane-invoke"
export KELVANE_E2E_SCREENS="${KELVANE_E2E_SCREENS:-$build/e2e-screens}" KELVANE_E2E_HEAVY=1
cd "$repo/web"
xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- \
  npx vitest run -c vitest.e2e.config.ts e2e/biglibrary.e2e.test.ts
cat "$KELVANE_E2E_SCREENS/library-10000.json" "$KELVANE_E2E_SCREENS/library-5000.json"
