#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 The Tavro authors
# SPDX-License-Identifier: Apache-2.0

# scripts/check_runpath.sh against programs linked with each kind of library folder: it names
# the empty and relative entries, and passes absolute ones, $ORIGIN and none.
# Usage: runpath_check_test.sh CHECK COMPILER
set -euo pipefail
. "$(dirname "$0")/../scripts/arguments.sh" "$@"
check=$1
compiler=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
echo 'int main() { return 0; }' >"$dir/main.cpp"
link() { "$compiler" "$dir/main.cpp" -o "$dir/$1" "${@:2}"; }
link bad_empty_last -Wl,-rpath,/usr/lib:
link bad_empty_first -Wl,-rpath,:/usr/lib
link bad_empty_middle -Wl,-rpath,/usr/lib::/lib
link bad_relative -Wl,-rpath,lib
link bad_old_rpath -Wl,--disable-new-dtags -Wl,-rpath,/usr/lib:
link good_absolute -Wl,-rpath,/usr/lib:/lib
link good_origin '-Wl,-rpath,$ORIGIN/../lib:$ORIGIN'
link good_none
status=0
if report=$("$check" "$dir"); then
  echo "the check passed programs with empty and relative entries"
  status=1
fi
for program in "$dir"/*; do
  name=$(basename "$program")
  case "$name" in
    bad_*) grep -q "^$program: " <<<"$report" || { echo "not named: $name"; status=1; } ;;
    good_*) ! grep -q "^$program: " <<<"$report" || { echo "named, wrongly: $name"; status=1; } ;;
  esac
done
[ $status -eq 0 ] || printf '%s\n' "$report"
exit $status
