#!/usr/bin/env bash
# Fresh Debian 12 machine, as root: install what is missing, build the tests with
# AddressSanitizer and UndefinedBehaviorSanitizer (warnings as errors), run every test. The
# include check comes first: it takes a second and fails before the long build.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/check-includes.sh"
"$top/scripts/install-packages.sh"
"$top/scripts/build.sh" asan
cd "$top"
ctest --preset asan -j"$(nproc)"
