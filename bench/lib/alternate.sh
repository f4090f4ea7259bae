# Sourced by the benchmarks that measure a reference build (today's main,
# built elsewhere, left untouched) and this one in the same run.
#
#   source "$repo/bench/lib/alternate.sh"
#   bench_builds <default rounds> "$@"     # the script's own arguments
#   alternate_builds "$reference" "$build" "$rounds" <vitest-config> [file filter]
#
# bench_builds reads <reference-build-dir> [build-dir] [rounds] (build-dir
# defaults to build) into reference, build and rounds, and makes bench/out,
# exported as KELVANE_BENCH_OUT and kept in out.
#
# Runs the vitest benchmark of <vitest-config> once per round for each build,
# alternating them so that both see the same machine load: the reference
# first, unless KELVANE_BENCH_ORDER="change reference" says otherwise. Each
# run gets its own X server and session bus, KELVANE_BIN and KELVANE_INVOKE
# naming that build's programs and KELVANE_BENCH_LABEL "<side>-<round>"; the
# caller exports anything else the benchmark reads. A
# measurement that fails is reported and the others go on. Runs in web/.
bench_builds() {
  local default_rounds="$1"
  shift
  reference="$(cd "$1" && pwd)"
  build="$(cd "${2:-$repo/build}" && pwd)"
  rounds="${3:-$default_rounds}"
  out="$repo/bench/out"
  mkdir -p "$out"
  export KELVANE_BENCH_OUT="$out"
}

alternate_builds() {
  local reference="$1" build="$2" rounds="$3" config="$4" filter="${5:-}"
  local round side dir
  for round in $(seq 1 "$rounds"); do
    for side in ${KELVANE_BENCH_ORDER:-reference change}; do
      dir="$reference"; [ "$side" = change ] && dir="$build"
      (cd "$repo/web" && KELVANE_BIN="$dir/kelvane" KELVANE_INVOKE="$dir/kelvane-invoke" \
        KELVANE_BENCH_LABEL="$side-$round" NO_AT_BRIDGE=1 \
        xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- \
        npx vitest run -c "$config" $filter) ||
        echo "a measurement of $side-$round failed (see above); the others go on" >&2
    done
  done
}
