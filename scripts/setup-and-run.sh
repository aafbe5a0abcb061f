#!/usr/bin/env bash
# Fresh Debian 12 machine, as root: install what is missing, build, start Kestrow.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/install-packages.sh"
"$top/scripts/build.sh"
# WebEngine refuses to start as root with its sandbox on.
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
exec "$top/build/dist/Kestrow" "$@"
