#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 The Tavro authors
# SPDX-License-Identifier: Apache-2.0

# Checks that none of the given programs or shared objects links a library of the list LIST
# (packaging/gpl-only-libraries: libraries under the GPL alone), directly or through another
# library. Every library the dynamic loader loads for a file (ldd) is matched by its file name
# against the list's patterns; each match is printed with the chain of libraries that brings it
# in (from readelf's NEEDED entries) and the package and licence the list names. A library the
# loader cannot find is a failure too: what it would link cannot be checked. Exits 1 on either.
set -euo pipefail
. "$(dirname "$0")/arguments.sh" "$@"
[ $# -ge 2 ] || { echo "usage: check_linked_licences.sh LIST FILE..." >&2; exit 2; }
list=$1
shift
[ -r "$list" ] || { echo "check_linked_licences.sh: cannot read the list $list" >&2; exit 2; }
patterns=() packages=() licences=()
while read -r pattern package licence; do
  case "$pattern" in '' | '#'*) continue ;; esac
  patterns+=("$pattern") packages+=("$package") licences+=("$licence")
done <"$list"

needed() { readelf -d "$1" 2>/dev/null | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }

status=0
for file in "$@"; do
  [ -f "$file" ] || { echo "$file: no such file" >&2; status=1; continue; }
  # Where the loader finds each library of the file's closure.
  declare -A where=()
  while read -r name arrow path _; do
    [ "$arrow" = '=>' ] || continue
    if [ "$path" = not ]; then
      echo "$file: the library $name is not found, so what it links cannot be checked"
      status=1
      continue
    fi
    where[$name]=$path
  done < <(ldd "$file" 2>/dev/null)
  # Breadth first from the file, so each library's chain is a shortest one.
  declare -A chain=()
  queue=("$file")
  while [ ${#queue[@]} -gt 0 ]; do
    current=${queue[0]}
    queue=("${queue[@]:1}")
    for name in $(needed "$current"); do
      [ -z "${chain[$name]+x}" ] || continue
      if [ "$current" = "$file" ]; then chain[$name]=$name; else chain[$name]="${chain[$(basename "$current")]:-$(basename "$current")} -> $name"; fi
      [ -n "${where[$name]:-}" ] && queue+=("${where[$name]}")
    done
  done
  for name in "${!where[@]}"; do
    for i in "${!patterns[@]}"; do
      # shellcheck disable=SC2053 # the list's entries are patterns
      if [[ $name == ${patterns[i]} ]]; then
        via=${chain[$name]:-$name}
        [ "$via" = "$name" ] && via=directly || via="through ${via% -> "$name"}"
        echo "$file links $name $via, which is under the GPL alone: ${licences[i]} (Debian's ${packages[i]})"
        status=1
      fi
    done
  done
  unset where chain
done
exit $status
