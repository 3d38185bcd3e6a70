#!/usr/bin/env bash
# Installs what is missing, builds (Release) and starts the program.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")" && pwd)"
"$ROOT/scripts/setup.sh" Release
exec "${ZT_BUILD_DIR:-$ROOT/build}/bin/zhangtao" "$@"
