#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 The Tavro authors
# SPDX-License-Identifier: Apache-2.0

# Checks that no file committed to the repository is larger than 1 MiB, outside tests/fixtures/
# and docs/ (where a large database or picture can be what is tested or shown): generated
# output committed by mistake is what this catches. Prints each such file with its size and
# exits 1 when there is one. Usage: scripts/check_file_sizes.sh [REPOSITORY] (default: this one)
set -euo pipefail
. "$(dirname "$0")/arguments.sh" "$@"
cd "${1:-$(dirname "$0")/..}"
limit=$((1024 * 1024))
status=0
while IFS= read -r -d '' file; do
  case "$file" in
  tests/fixtures/* | docs/*) continue ;;
  esac
  [ -f "$file" ] || continue
  size=$(stat -c %s -- "$file")
  if [ "$size" -gt "$limit" ]; then
    echo "check_file_sizes: $file is $size bytes, more than $limit; generated output is not committed" >&2
    status=1
  fi
done < <(git ls-files -z)
exit $status
