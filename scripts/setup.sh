#!/usr/bin/env bash
# Shared by run.sh and test.sh: installs the Debian packages that are missing, then
# configures and builds. Idempotent and quick when everything is present.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_TYPE="${1:-Release}"
BUILD_DIR="${ZT_BUILD_DIR:-$ROOT/build}"
shift || true
EXTRA_PACKAGES=("$@")

PACKAGES=(
  build-essential cmake ninja-build pkg-config lld
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libzip-dev libpugixml-dev libsqlite3-dev libicu-dev
  libgtest-dev libbenchmark-dev python3-openpyxl
  fonts-dejavu-core fonts-wqy-microhei fonts-liberation fonts-arphic-uming
  qt6-translations-l10n
  xvfb openbox xdotool x11-utils
  poppler-utils
  "${EXTRA_PACKAGES[@]}"
)

missing=()
for p in "${PACKAGES[@]}"; do
  [ -n "$p" ] || continue
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi

JOBS="$(nproc 2>/dev/null || echo 2)"
# Precompiled headers pay where few compiles run at once (a fifth less CPU per unit, measured);
# with many at once, each reading its own copy of the 100-175 MB header image costs more than
# reading the headers did, so they are left out there.
PCH=ON
if [ "$JOBS" -gt 4 ]; then PCH=OFF; fi
# (a build folder of another machine or of an earlier set-up is configured again to match)
if [ ! -f "$BUILD_DIR/build.ninja" ] || ! grep -q "CMAKE_BUILD_TYPE:STRING=$BUILD_TYPE" "$BUILD_DIR/CMakeCache.txt" 2>/dev/null \
   || ! grep -q "ZT_PCH:BOOL=$PCH" "$BUILD_DIR/CMakeCache.txt" 2>/dev/null; then
  cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" -DZT_WERROR=ON -DZT_PCH="$PCH"
fi
cmake --build "$BUILD_DIR" -j "$JOBS"
