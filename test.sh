#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")" && pwd)"
# LibreOffice's spreadsheet without windows: some tests read back with it what the program
# writes (they are skipped where it is missing).
"$ROOT/scripts/setup.sh" Release libreoffice-calc-nogui
BUILD_DIR="${ZT_BUILD_DIR:-$ROOT/build}"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc 2>/dev/null || echo 2)"
# A short fuzz run of every target when clang is installed (the workbook reader and writer,
# the formula engine, the recalculation, the database store): a clang build of its own beside
# the normal one (scripts/fuzz.sh), from the generated seeds with a fixed seed and a bounded
# number of inputs (fewer for the slower recalculation and store targets), so it is the same
# run every time; a crash, leak, hang or broken invariant fails the run. ZT_SKIP_FUZZ=1
# leaves it out.
if [ "${ZT_SKIP_FUZZ:-0}" != 1 ] && command -v clang++ >/dev/null && command -v clang >/dev/null; then
  ZT_BUILD_DIR="$BUILD_DIR" ZT_FUZZ_BUILD_DIR="${ZT_FUZZ_BUILD_DIR:-$BUILD_DIR-fuzz}" "$ROOT/scripts/fuzz.sh" --time 60 --runs 4000 --runs-of recalc=2000 --runs-of store=1000 --seed 1
else
  echo "Fuzz run skipped (clang not installed or ZT_SKIP_FUZZ=1)"
fi
