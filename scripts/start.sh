#!/usr/bin/env bash
# Sets up, builds and starts the application.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
if [ -x build/kelvane ]; then
  exec build/kelvane
fi
echo "The window is not built yet; starting the command driver (one JSON request per line)."
exec build/kelvane-invoke
