#!/usr/bin/env bash
# Configures and builds everything with a CMake preset (default: "default", the Release build
# whose program folder is build/dist; "asan" is the test build in build-asan).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
preset="${1:-default}"
cd "$top"
export CCACHE_BASEDIR="$top"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/kestrow-ccache}"
export CCACHE_NOHASHDIR=1
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -- -j"$(nproc)"
