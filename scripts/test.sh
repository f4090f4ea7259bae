#!/usr/bin/env bash
# Sets up and runs every test: the native formatting check, the web type
# checks, lint and unit tests, the native build with its unit, driver and
# end-to-end tests, clang-tidy, the same unit tests under ASan+UBSan, the ZIP
# entry writer and import tests under ThreadSanitizer, and the fuzzers for a
# short while.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

# Each stage's wall time and the processor time of what it ran (user and
# system, all cores together) are printed as the stage ends, and in a table at
# the end: how long a run takes on a machine with fewer cores follows from them.
times_file=$(mktemp)
beside_pid=""
trap 'rm -f "$times_file"' EXIT
stage_name="" stage_wall=0 stage_cpu=0 summary=""
# Sets cpu_now to the processor seconds of every finished process the script
# started (`times` runs in this shell: in a subshell it would count nothing).
read_cpu() {
  times >"$times_file"
  cpu_now=$(awk 'NR == 2 { split($1, u, /[ms]/); split($2, s, /[ms]/); printf "%d", u[1] * 60 + u[2] + s[1] * 60 + s[2] }' "$times_file")
}
end_stage() {
  [ -n "$stage_name" ] || return 0
  read_cpu
  local wall=$((SECONDS - stage_wall)) cpu=$((cpu_now - stage_cpu))
  echo "== done: $stage_name, in ${wall} s (${cpu} s of processor time)"
  summary+=$(printf '%6d %10d  %s' "$wall" "$cpu" "$stage_name")$'\n'
}
stage() {
  end_stage
  read_cpu
  stage_name=$1 stage_wall=$SECONDS stage_cpu=$cpu_now
  echo "== $1"
}

stage "setup: Debian packages"
scripts/deps.sh

stage "native: formatting"
git ls-files 'native/*.cpp' 'native/*.h' | xargs clang-format --dry-run -Werror

stage "web: install, type checks, lint and unit tests"
(cd web && npm ci --no-audit --no-fund && npx tsc --noEmit -p tsconfig.e2e.json && npx eslint src && npx vitest run)

stage "web: formatting (web/.prettierrc.json)"
(cd web && npm run --silent format:check)

# CI builds carry line tables only (-g1: file and line in every backtrace and
# sanitizer report, no variables), which takes a fifth less compile time than
# full debug information. A developer's own builds keep what they were given.
ci_release="" ci_debug=""
if [ "${CI:-}" = true ]; then ci_release="-O2 -g1 -DNDEBUG" ci_debug="-g1"; fi

stage "native: build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVANE_AUTOMATION=ON -DKELVANE_WERROR=ON \
  ${ci_release:+"-DCMAKE_C_FLAGS_RELWITHDEBINFO=$ci_release" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$ci_release"}
cmake --build build -j "$jobs"

stage "native: unit and driver tests"
ctest --test-dir build -j "$jobs" --output-on-failure -LE e2e

# clang-tidy and the sanitizer and fuzzer builds run beside the window tests,
# at the lowest processor and disk priority: they take the cycles that the
# window tests leave idle, and the window tests keep what they ask for. Their
# output is shown once they have ended, after the window tests; whatever of
# them is left when the window tests end goes on alone.
beside() {
  set -euo pipefail
  local jobs=$1 release=$2 debug=$3
  echo "== native: clang-tidy (.clang-tidy) over native/src"
  # clang 16 spells C++23 "c++2b", and libstdc++ 12 offers <expected> only to
  # compilers announcing C++20 concepts, which clang 16 does not yet; these
  # arguments let it read the sources and headers that g++ builds.
  run-clang-tidy-16 -p build -j "$jobs" -quiet -extra-arg=-std=c++2b \
    -extra-arg=-U__cpp_concepts -extra-arg=-D__cpp_concepts=202002L "^$PWD/native/src/.*\.cpp\$"
  echo "== native: build with AddressSanitizer + UndefinedBehaviorSanitizer"
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELVANE_SANITIZE=ON -DKELVANE_SHELL=OFF \
    -DKELVANE_WERROR=ON ${debug:+"-DCMAKE_C_FLAGS_DEBUG=$debug" "-DCMAKE_CXX_FLAGS_DEBUG=$debug"}
  cmake --build build-asan -j "$jobs"
  echo "== native: build of the ZIP entry writer and import tests with ThreadSanitizer"
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVANE_TSAN=ON -DKELVANE_SHELL=OFF \
    -DKELVANE_WERROR=ON ${release:+"-DCMAKE_C_FLAGS_RELWITHDEBINFO=$release" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$release"}
  cmake --build build-tsan -j "$jobs" --target zip_entry_writer_tests zip_import_tests import_safety_tests import_tests
  echo "== native: build of the fuzzers"
  CC=clang-16 CXX=clang++-16 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DKELVANE_FUZZ=ON -DKELVANE_SHELL=OFF -DKELVANE_WERROR=ON
  cmake --build build-fuzz -j "$jobs"
}
beside_log=$(mktemp)
# A session of its own, so that a failing run ends all of it (the EXIT trap).
setsid nice -n 19 ionice -c 3 -t bash -c "$(declare -f beside); beside \"\$@\"" beside "$jobs" "$ci_release" "$ci_debug" \
  >"$beside_log" 2>&1 &
beside_pid=$!
trap 'rm -f "$times_file" "$beside_log"; [ -z "$beside_pid" ] || kill -- "-$beside_pid" 2>/dev/null || true' EXIT

stage "native: window tests (Xvfb), clang-tidy and the other builds beside them"
ctest --test-dir build --output-on-failure -L e2e

stage "native: clang-tidy and the sanitizer and fuzzer builds, what was left of them"
beside_ok=true
wait "$beside_pid" || beside_ok=false
beside_pid=""
cat "$beside_log"
if [ "$beside_ok" != true ]; then
  echo "== FAILED: clang-tidy or the sanitizer or fuzzer builds (above)"
  exit 1
fi

stage "native: unit tests under AddressSanitizer + UndefinedBehaviorSanitizer"
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -j "$jobs" --output-on-failure -LE "e2e|bench"

stage "native: the ZIP entry writer and import tests under ThreadSanitizer"
# The driver that the tests start is built with ThreadSanitizer too and reads
# the same options. libvips, GLib and the image codecs are not instrumented:
# libvips' worker threads hand buffers over through GLib's locks, which the
# sanitizer cannot see, so accesses made inside those libraries are not
# checked (ignore_noninstrumented_modules); every access of our own code is.
# setarch -R: this toolchain's ThreadSanitizer does not cope with the address
# randomization of recent kernels.
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ignore_noninstrumented_modules=1" \
  setarch -R ctest --test-dir build-tsan -j "$jobs" --output-on-failure \
  -R '^(EntryWriter|ZipImport|ImportSafety|FullDisk|ImportTest|PictureCommandsTest)\.'

stage "native: fuzzers"
ctest --test-dir build-fuzz --output-on-failure -L fuzz

end_stage
echo "== stage times with $jobs jobs, in seconds"
printf '%6s %10s  %s\n%s' wall processor stage "$summary"
echo "== all tests passed"
