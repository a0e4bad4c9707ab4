#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 The Tavro authors
# SPDX-License-Identifier: Apache-2.0

# Checks that every quoted include of the repository's C++ files names a file that exists: by
# its path from the repository root, from include/, or from the including file's own folder.
# Prints each include that names no file and exits 1 when there is one.
set -euo pipefail
. "$(dirname "$0")/arguments.sh" "$@"
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
cd "$root"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  files=$(git ls-files '*.cpp' '*.h')
else
  files=$(find src platform apps include tests bench fuzz examples -name '*.cpp' -o -name '*.h')
fi
status=0
while IFS= read -r file; do
  folder=$(dirname "$file")
  while IFS= read -r included; do
    [ -f "$included" ] || [ -f "include/$included" ] || [ -f "$folder/$included" ] || {
      echo "$file: #include \"$included\" names no file"
      status=1
    }
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done <<<"$files"
exit $status
