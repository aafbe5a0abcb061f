#!/usr/bin/env bash
# Configures and builds everything with the default preset; the program folder is build/dist.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
export CCACHE_BASEDIR="$top"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/kestrow-ccache}"
export CCACHE_NOHASHDIR=1
cmake --preset default >/dev/null
cmake --build --preset default -- -j"$(nproc)"
