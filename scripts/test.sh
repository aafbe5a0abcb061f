#!/usr/bin/env bash
# Fresh Debian 12 machine, as root: install what is missing, build, run every test.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/install-packages.sh"
"$top/scripts/build.sh"
cd "$top"
ctest --preset default -j"$(nproc)"
