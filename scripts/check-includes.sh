#!/usr/bin/env bash
# Fails when a project include names a path. Every library's folder is its include root, so a
# file sees only the headers of the libraries it links; an include with a path ("../x.h",
# "report/x.h", <browser/x.h>) reaches past that fence into a folder it does not link.
#
# Allowed: angle-bracket includes of system libraries, whose headers live in sub-folders by
# design (<sys/stat.h>, <unicode/ucnv.h>). An angle-bracket include is refused only when its
# first folder is one of the project's own folder names.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"

folders="$(find src tests bench -mindepth 1 -type d -printf '%f\n' | sort -u | paste -sd'|')"
quoted='^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*/'
angled="^[[:space:]]*#[[:space:]]*include[[:space:]]*<($folders)/"

found=0
while IFS= read -r -d '' file; do
  if grep -nE "$quoted|$angled" "$file" | sed "s|^|$file:|"; then
    found=1
  fi
done < <(find src tests bench -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' \) -print0)

if [ "$found" -ne 0 ]; then
  echo "Includes with a path: include the header by its name and link its library instead." >&2
  exit 1
fi
