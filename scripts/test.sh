#!/usr/bin/env bash
# Sets up and runs every test: the native formatting check, the web type
# checks, lint and unit tests, the native build with its unit, driver and
# end-to-end tests, the same unit tests under ASan+UBSan, and the fuzzers for a
# short while.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

scripts/deps.sh

echo "== native: formatting"
git ls-files 'native/*.cpp' 'native/*.h' | xargs clang-format --dry-run -Werror

echo "== web: install, type checks, lint and unit tests"
(cd web && npm ci --no-audit --no-fund && npx tsc --noEmit -p tsconfig.e2e.json && npx eslint src && npx vitest run)

echo "== native: build and tests"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVANE_AUTOMATION=ON -DKELVANE_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --output-on-failure

echo "== native: unit tests under AddressSanitizer + UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELVANE_SANITIZE=ON -DKELVANE_SHELL=OFF -DKELVANE_WERROR=ON
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -j "$jobs" --output-on-failure -LE "e2e|bench"

echo "== native: fuzzers"
CC=clang-16 CXX=clang++-16 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DKELVANE_FUZZ=ON -DKELVANE_SHELL=OFF -DKELVANE_WERROR=ON
cmake --build build-fuzz -j "$jobs"
ctest --test-dir build-fuzz --output-on-failure -L fuzz

echo "== all tests passed"
