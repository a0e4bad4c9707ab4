#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 The Tavro authors
# SPDX-License-Identifier: Apache-2.0

# scripts/check_linked_licences.sh against modules linked with a listed library directly, through
# another library, not at all, and with a library the loader cannot find: it names the first
# two with the chain, fails on the last, and passes the clean one.
# Usage: linked_licences_check_test.sh CHECK COMPILER
set -euo pipefail
. "$(dirname "$0")/../scripts/arguments.sh" "$@"
check=$1
compiler=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# library NAME LINKED...: lib$NAME.so.1 with one function, linked with the LINKED libraries.
library() {
  echo "int $1() { return 0; }" >"$dir/$1.cpp"
  "$compiler" -shared -fPIC "$dir/$1.cpp" -o "$dir/lib$1.so.1" -Wl,-soname,"lib$1.so.1" \
    -Wl,--no-as-needed "-Wl,-rpath,\$ORIGIN" "${@:2}"
}
library listed
library middle "$dir/liblisted.so.1"
library clean
library gone
library direct_module "$dir/liblisted.so.1"
library indirect_module "$dir/libmiddle.so.1"
library clean_module "$dir/libclean.so.1"
library broken_module "$dir/libgone.so.1"
rm "$dir/libgone.so.1"
cat >"$dir/list" <<'EOF'
# a comment and an empty line

liblisted.so*   liblisted1   GPL-3
EOF

status=0
expect() { # expect EXIT-CODE LINE-PATTERN MODULE
  local report code=0
  report=$("$check" "$dir/list" "$dir/$3" 2>&1) || code=$?
  if [ "$code" -ne "$1" ] || ! grep -qE "$2" <<<"$report"; then
    echo "$3: exit $code, expected $1 and a line matching: $2"
    printf '%s\n' "$report"
    status=1
  fi
}
expect 1 'libdirect_module.so.1 links liblisted.so.1 directly, .*GPL-3 \(Debian.s liblisted1\)' libdirect_module.so.1
expect 1 'libindirect_module.so.1 links liblisted.so.1 through libmiddle.so.1, ' libindirect_module.so.1
expect 0 '^$' libclean_module.so.1
expect 1 'libbroken_module.so.1: the library libgone.so.1 is not found' libbroken_module.so.1
exit $status
