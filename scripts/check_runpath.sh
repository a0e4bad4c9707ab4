#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 The Tavro authors
# SPDX-License-Identifier: Apache-2.0

# Checks that no program or shared object under the given folders searches a folder for its
# libraries that depends on where it is started: every RUNPATH and RPATH entry is an absolute
# path or starts with $ORIGIN. An empty entry is the current folder, a relative one is taken from
# it, and either lets a library planted there run in the program. Prints each file with such an
# entry and exits 1 when there is one. CMake's own probes (CMakeFiles) are not looked at.
set -euo pipefail
. "$(dirname "$0")/arguments.sh" "$@"
[ $# -gt 0 ] || { echo "usage: check_runpath.sh FOLDER..." >&2; exit 2; }
status=0
while IFS= read -r -d '' file; do
  [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
  while IFS= read -r line; do
    kind=$(sed -n 's/.*(\(RUNPATH\|RPATH\)).*/\1/p' <<<"$line")
    entries=$(sed -n 's/.*\[\(.*\)\].*/\1/p' <<<"$line")
    IFS=: read -r -a parts <<<"$entries:"
    # The trailing ":" keeps an empty last entry as one.
    count=$(tr -cd : <<<"$entries:" | wc -c)
    for ((k = 0; k < count; k++)); do
      entry=${parts[k]:-}
      case "$entry" in
        /* | '$ORIGIN' | '$ORIGIN/'* | '${ORIGIN}' | '${ORIGIN}/'*) ;;
        '') echo "$file: $kind [$entries] has an empty entry (the current folder)"; status=1 ;;
        *) echo "$file: $kind [$entries] has the relative entry \"$entry\""; status=1 ;;
      esac
    done
  done < <(readelf -d "$file" 2>/dev/null | grep -E '\((RUNPATH|RPATH)\)' || true)
done < <(find "$@" -type d -name CMakeFiles -prune -o -type f \( -perm -u+x -o -name '*.so*' \) -print0)
exit $status
