#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 The Tavro authors
# SPDX-License-Identifier: Apache-2.0

# scripts/spdx_headers.sh and scripts/check_licences.py on a small tree of their own: the first
# gives each kind of file its header in the kind's comment syntax (after a "#!" line), leaves
# files that state a licence and those .reuse/dep5 covers as they are, names a binary file and
# one of an unknown kind and exits 1, and a second run changes nothing; the second passes the
# tree then and names a file whose licence packaging/copyright gives differently.
# Usage: spdx_headers_test.sh SOURCE_DIR. Exits 77 (skipped) where reuse is not installed.
set -euo pipefail
. "$(dirname "$0")/../scripts/arguments.sh" "$@"
source_dir=$1
command -v reuse >/dev/null && command -v licensecheck >/dev/null || { echo "skipped: no reuse or licensecheck"; exit 77; }
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/scripts" "$tree/LICENSES" "$tree/.reuse" "$tree/packaging" "$tree/src" "$tree/data"
cp "$source_dir/scripts/spdx_headers.sh" "$source_dir/scripts/arguments.sh" "$source_dir/scripts/check_licences.py" "$tree/scripts/"
cp "$source_dir/LICENSES/Apache-2.0.txt" "$source_dir/LICENSES/CC0-1.0.txt" "$tree/LICENSES/"
tag=SPDX
printf '%s\n' "// $tag-FileCopyrightText: 2026 Someone Else" "// $tag-License-Identifier: CC0-1.0" '' 'int theirs;' >"$tree/src/theirs.cpp"
printf 'int f();\n' >"$tree/src/f.h"
printf '#!/bin/sh\n# Says hello.\necho hello\n' >"$tree/scripts/hello"
chmod +x "$tree/scripts/hello"
printf '# Title\n\nText.\n' >"$tree/notes.md"
printf 'project(x)\n' >"$tree/CMakeLists.txt"
printf '{"a": 1}\n' >"$tree/data/table.json"
printf 'unknown\n' >"$tree/data/thing.xyz"
printf '\x89PNG\r\n\x1a\n\0\0' >"$tree/data/picture.png"
cat >"$tree/.reuse/dep5" <<'EOF'
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: test

Files: data/*.json packaging/copyright
Copyright: 2026 The Tavro authors
License: CC0-1.0
EOF
cat >"$tree/packaging/copyright" <<'EOF'
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: test

Files: *
Copyright: 2026 The Tavro authors
License: Apache-2.0

Files: data/*.json src/theirs.cpp data/thing.xyz data/picture.png packaging/copyright
Copyright: 2026 The Tavro authors
License: CC0-1.0

License: Apache-2.0
 The Apache License 2.0.

License: CC0-1.0
 CC0 1.0 Universal.
EOF
git -C "$tree" init -q && git -C "$tree" add -A

status=0
fail() { echo "spdx_headers_test: $*"; status=1; }
code=0
report=$("$tree/scripts/spdx_headers.sh" 2>&1) || code=$?
[ $code -eq 1 ] || fail "exit $code with a binary file and one of an unknown kind, expected 1"
grep -q '^data/picture.png: binary' <<<"$report" || fail "the binary file is not named: $report"
grep -q '^data/thing.xyz: no comment syntax' <<<"$report" || fail "the unknown kind is not named: $report"
expect_head() { # expect_head FILE LINES...: FILE starts with LINES
  local file=$1
  shift
  [ "$(head -n $# "$tree/$file")" = "$(printf '%s\n' "$@")" ] || fail "$file starts with: $(head -n $# "$tree/$file")"
}
expect_head src/f.h "// $tag-FileCopyrightText: 2026-2027 The Tavro authors" "// $tag-License-Identifier: Apache-2.0" '' 'int f();'
expect_head scripts/hello '#!/bin/sh' "# $tag-FileCopyrightText: 2026-2027 The Tavro authors" "# $tag-License-Identifier: Apache-2.0" '' '# Says hello.'
expect_head notes.md "<!-- $tag-FileCopyrightText: 2026-2027 The Tavro authors -->" "<!-- $tag-License-Identifier: Apache-2.0 -->" '' '# Title'
expect_head CMakeLists.txt "# $tag-FileCopyrightText: 2026-2027 The Tavro authors" "# $tag-License-Identifier: Apache-2.0" '' 'project(x)'
expect_head src/theirs.cpp "// $tag-FileCopyrightText: 2026 Someone Else"
[ "$(cat "$tree/data/table.json")" = '{"a": 1}' ] || fail "the file .reuse/dep5 covers was changed"
[ -x "$tree/scripts/hello" ] || fail "the script lost its mode"

# The two files left out get their licence from .reuse/dep5; then all is stated and a second run
# changes nothing.
printf '\nFiles: data/thing.xyz data/picture.png\nCopyright: 2026 The Tavro authors\nLicense: CC0-1.0\n' >>"$tree/.reuse/dep5"
before=$(cd "$tree" && find . -path ./.git -prune -o -type f -print0 | sort -z | xargs -0 md5sum)
"$tree/scripts/spdx_headers.sh" >/dev/null 2>&1 || fail "the second run fails"
after=$(cd "$tree" && find . -path ./.git -prune -o -type f -print0 | sort -z | xargs -0 md5sum)
[ "$before" = "$after" ] || fail "the second run changed files"

git -C "$tree" add -A
report=$("$tree/scripts/check_licences.py" "$tree" 2>&1) || fail "the licence check fails on a tree that states every licence: $report"
sed -i 's|^Files: data/\*.json src/theirs.cpp|Files: data/*.json|' "$tree/packaging/copyright"
code=0
report=$("$tree/scripts/check_licences.py" "$tree" 2>&1) || code=$?
[ $code -eq 1 ] || fail "the licence check exits $code when packaging/copyright disagrees, expected 1"
grep -q '^src/theirs.cpp: its licence is CC0-1.0, packaging/copyright gives it Apache-2.0' <<<"$report" ||
  fail "the disagreement is not named: $report"
exit $status
