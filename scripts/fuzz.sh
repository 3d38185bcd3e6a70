#!/usr/bin/env bash
# Builds the fuzz targets with clang in a build of their own (only the layers they reach and
# fuzz/) and runs them. Exits non-zero when a target finds a crash, leak, hang, round-trip or
# recalculation difference or a write beside a refused database; what it found is left in the
# artifact folder.
#
#   scripts/fuzz.sh [--time SECONDS] [--runs N] [--runs-of NAME=N] [--seed N] [--hang SECONDS] [--target NAME|all] [--jobs N]
#
#   targets: workbook  a whole workbook file, opened, saved and opened again
#            parts     XML parts of a small package, round-tripped likewise
#            formula   the text of a formula: parsed, transformed, entered and recalculated
#            recalc    XML parts as for parts, the workbook recalculated and every cell shown
#            store     a damaged account-set database (and its -wal): checked, opened, loaded
#
#   --time     seconds per target (default 30)
#   --runs     inputs per target at most (default: no limit); with --seed the same inputs
#              run every time, so a run in CI fails only where the code changed
#   --runs-of  inputs at most for one target, in place of --runs (may be given for several)
#   --seed     the fuzzer's random seed (default: a new one each run)
#   --hang     seconds one input may take before it counts as a hang (default 600): far more
#              than the largest seed (a template workbook) takes under the sanitizers on a busy
#              machine, so that load alone never fails a run; --time and --runs bound the run
#   --target   which target to run (default all, one after the other)
#   --jobs     processes per target, for longer runs (default 1)
#
# Environment: ZT_FUZZ_BUILD_DIR (default build-fuzz), ZT_FUZZ_CORPUS (default
# <build>/corpus: kept between runs, so a longer run goes on from the last), ZT_BUILD_DIR (the
# normal build; its generated templates join the seeds when present), ZT_FUZZ_BUILD_JOBS.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
TIME=30
TARGET=all
JOBS=1
RUNS=-1
SEED=0
HANG=600
declare -A RUNS_OF=()
while [ $# -gt 0 ]; do
  case "$1" in
    --time) TIME="$2"; shift 2 ;;
    --target) TARGET="$2"; shift 2 ;;
    --jobs) JOBS="$2"; shift 2 ;;
    --runs) RUNS="$2"; shift 2 ;;
    --runs-of) RUNS_OF["${2%%=*}"]="${2#*=}"; shift 2 ;;
    --seed) SEED="$2"; shift 2 ;;
    --hang) HANG="$2"; shift 2 ;;
    *) echo "usage: $0 [--time SECONDS] [--runs N] [--runs-of NAME=N] [--seed N] [--hang SECONDS] [--target workbook|parts|formula|recalc|store|all] [--jobs N]" >&2; exit 2 ;;
  esac
done
ALL_TARGETS=(workbook parts formula recalc store)
case "$TARGET" in
  all) TARGETS=("${ALL_TARGETS[@]}") ;;
  workbook|parts|formula|recalc|store) TARGETS=("$TARGET") ;;
  *) echo "unknown target: $TARGET" >&2; exit 2 ;;
esac

# Per target: its seed folder, its dictionary and the longest input it is given.
seeds_of() { case "$1" in recalc) echo parts ;; *) echo "$1" ;; esac; }
dict_of() { case "$1" in formula) echo formula.dict ;; store) echo store.dict ;; *) echo xlsx.dict ;; esac; }
# (formula: twice the 8,192 characters a formula may have, so that longer ones are tried too)
max_len_of() { case "$1" in formula) echo 16384 ;; store) echo 262144 ;; *) echo 1048576 ;; esac; }

CLANGXX="$(command -v clang++ || true)"
CLANG="$(command -v clang || true)"
if [ -z "$CLANGXX" ] || [ -z "$CLANG" ]; then
  echo "fuzz.sh: clang is not installed" >&2
  exit 3
fi

BUILD="${ZT_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
CORPUS="${ZT_FUZZ_CORPUS:-$BUILD/corpus}"
NORMAL_BUILD="${ZT_BUILD_DIR:-$ROOT/build}"
LAUNCHER=()
if command -v ccache >/dev/null; then
  LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

# Configured every time (quick when nothing changed), so that a build folder made before a
# target was added learns of it. Debug with -O1: assertions on, fast enough to fuzz; line
# tables only, enough for the reports' stack traces at a third of the compile time of full
# debug information.
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER="$CLANG" -DCMAKE_CXX_COMPILER="$CLANGXX" "${LAUNCHER[@]}" \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only" -DCMAKE_C_FLAGS_DEBUG="-O1 -gline-tables-only" \
  -DZT_FUZZ=ON -DZT_TESTS=OFF -DZT_BENCH=OFF -DZT_WERROR=ON \
  -DZT_ONLY="platform/vb;platform/sys;platform/sheet/formula;platform/sheet;platform/db;common;accounting;database/store" >/dev/null
BUILD_TARGETS=(fuzz_seeds)
for t in "${TARGETS[@]}"; do BUILD_TARGETS+=("fuzz_$t"); done
cmake --build "$BUILD" -j "${ZT_FUZZ_BUILD_JOBS:-4}" --target "${BUILD_TARGETS[@]}"

# Scratch files of the targets and the seeds live here (in memory when possible) and go at the
# end.
SCRATCH_BASE=/dev/shm
[ -d "$SCRATCH_BASE" ] && [ -w "$SCRATCH_BASE" ] || SCRATCH_BASE="${TMPDIR:-/tmp}"
SCRATCH="$(mktemp -d "$SCRATCH_BASE/zt-fuzz.XXXXXX")"
trap 'rm -rf "$SCRATCH"' EXIT
export ZT_FUZZ_TMP="$SCRATCH"

# Seeds are made afresh for each run, in its scratch folder (so that runs side by side do not
# disturb each other; never kept in the tree): workbooks the sheet layer writes,
# the generated templates when the normal build has them, their XML parts and formulas, and
# account sets the store creates (with the generated sample account set when present).
SEEDS="$SCRATCH/seeds"
mkdir -p "$SEEDS"
TEMPLATES=()
if [ -d "$NORMAL_BUILD/bin/templates" ]; then
  while IFS= read -r -d '' f; do TEMPLATES+=("$f"); done \
    < <(find "$NORMAL_BUILD/bin/templates" -maxdepth 1 \( -name '*.xlsx' -o -name '*.xlsm' -o -name '*.mdb' \) -print0 | sort -z)
fi
ASAN_OPTIONS=detect_leaks=0 timeout "$HANG" "$BUILD/bin/fuzz_seeds" "$SEEDS" "${TEMPLATES[@]}"
for f in "${TEMPLATES[@]}"; do
  case "$f" in *.mdb) ;; *) cp "$f" "$SEEDS/workbook/" ;; esac
done

ARTIFACTS="$BUILD/artifacts"
mkdir -p "$ARTIFACTS"
status=0
for t in "${TARGETS[@]}"; do
  mkdir -p "$CORPUS/$t"
  echo "== fuzz_$t: $TIME s, $JOBS process(es); corpus $CORPUS/$t"
  args=(-max_total_time="$TIME" -runs="${RUNS_OF[$t]:-$RUNS}" -seed="$SEED" -timeout="$HANG" -rss_limit_mb=2560 -max_len="$(max_len_of "$t")"
        -dict="$ROOT/fuzz/$(dict_of "$t")" -artifact_prefix="$ARTIFACTS/$t-" -print_final_stats=1)
  if [ "$JOBS" -gt 1 ]; then
    args+=(-fork="$JOBS" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  fi
  log="$BUILD/fuzz_$t.log"
  # the outer timeout is a last guard should the fuzzer itself stop answering: the seeds, the
  # run and a hang's report all fit well inside it
  set +e
  (cd "$SCRATCH" && timeout -k 30 $((TIME + 2 * HANG + 600)) "$BUILD/bin/fuzz_$t" "${args[@]}" "$CORPUS/$t" "$SEEDS/$(seeds_of "$t")") >"$log" 2>&1
  rc=$?
  set -e
  grep -E '^(stat::|INFO: seed corpus|#[0-9]+ +DONE)' "$log" || true
  if [ "$rc" -ne 0 ] || grep -qE 'ERROR: libFuzzer|==ERROR|runtime error|==== (round trip|formula|recalculation|store)' "$log"; then
    tail -n 60 "$log" >&2
    echo "fuzz_$t failed (exit $rc); log $log, inputs in $ARTIFACTS" >&2
    status=1
  fi
done
exit $status
