#!/usr/bin/env bash
# Fresh Debian 12 machine, as root: install what is missing, build the tests with
# AddressSanitizer and UndefinedBehaviorSanitizer (warnings as errors), run every test.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/install-packages.sh"
"$top/scripts/build.sh" asan
cd "$top"
ctest --preset asan -j"$(nproc)"
