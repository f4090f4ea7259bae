#!/usr/bin/env bash
# Start-up of the application as a user starts it (no WebDriver session in
# between): from exec to the page's first command, which the page sends from
# the effects of its first render. The moment is taken where the command opens
# the vault's database, by a small preloaded hook on sqlite3_open_v2 built
# here; the window's own start-up opens the database once before the page
# exists, so the page's command is the second open.
# Usage: bench/startup/run.sh [build-dir] [runs]   (default: build, 7)
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$repo/build}" && pwd)"
runs="${2:-7}"
[ -x "$build/kelvane" ] || { echo "no $build/kelvane (build it first)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat > "$work/hook.c" <<'C'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
typedef int (*open_fn)(const char*, void**, int, const char*);
int sqlite3_open_v2(const char* file, void** db, int flags, const char* vfs) {
  static open_fn real = NULL;
  if (!real) real = (open_fn)dlsym(RTLD_NEXT, "sqlite3_open_v2");
  struct timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  FILE* log = fopen(getenv("KELVANE_BENCH_OPENS"), "a");
  if (log) {
    fprintf(log, "%ld.%09ld\n", (long)t.tv_sec, t.tv_nsec);
    fclose(log);
  }
  return real(file, db, flags, vfs);
}
C
gcc -shared -fPIC -O2 -o "$work/hook.so" "$work/hook.c" -ldl

cat > "$work/launch.sh" <<'SH'
#!/usr/bin/env bash
date +%s.%N > "$KELVANE_BENCH_START"
LD_PRELOAD="$KELVANE_BENCH_HOOK" exec timeout 8 "$KELVANE_BIN"
SH
chmod +x "$work/launch.sh"

times=()
for ((i = 0; i < runs; i++)); do
  export HOME="$work/home-$i" KELVANE_BIN="$build/kelvane" KELVANE_BENCH_HOOK="$work/hook.so"
  export KELVANE_BENCH_OPENS="$work/opens-$i" KELVANE_BENCH_START="$work/start-$i"
  mkdir -p "$HOME"
  # A desktop session has the accessibility bus running; a fresh one doesn't.
  NO_AT_BRIDGE=1 xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- "$work/launch.sh" \
    >/dev/null 2>&1 || true
  start=$(cat "$KELVANE_BENCH_START")
  second=$(sed -n 2p "$KELVANE_BENCH_OPENS" 2>/dev/null || true)
  [ -n "$second" ] || { echo "run $i: the page sent no command" >&2; continue; }
  times+=("$(awk -v a="$start" -v b="$second" 'BEGIN { printf "%.0f", (b - a) * 1000 }')")
done
[ ${#times[@]} -gt 0 ] || exit 1
median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
echo "exec to the page's first command, ms: ${times[*]} (median $median; target 1500)"
