#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 The Tavro authors
# SPDX-License-Identifier: Apache-2.0

# One version everywhere: each program's --version and its manual page say the project's
# version (the package's), and every key of a configuration table in --help stands apart from
# its text, so that help2man makes each its own entry in the manual page.
# Usage: versions_test.sh VERSION MANUAL_FOLDER PROGRAM...
set -euo pipefail
. "$(dirname "$0")/../scripts/arguments.sh" "$@"
version=$1
manuals=$2
shift 2
export QT_QPA_PLATFORM=offscreen
status=0
for program in "$@"; do
  name=$(basename "$program")
  said=$("$program" --version | head -1)
  case "$said" in
  "$name $version (Qt "*")") ;;
  *) echo "versions_test: $name --version says \"$said\", not $name $version (Qt ...)" >&2; status=1 ;;
  esac
  # The page's title line: .TH NAME 1 DATE "NAME VERSION" ...
  title=$(zcat "$manuals/$name.1.gz" | grep '^\.TH ')
  grep -qF "\"$name $version " <<<"$title" ||
    { echo "versions_test: the manual page of $name is titled $title, without \"$name $version\"" >&2; status=1; }
  # The configuration keys' table: each key stands apart from its text, in the text's column
  # (26) or on a line of its own.
  crowded=$("$program" --help | sed -n '/^Configuration file/,/^Any other key/p' |
    awk 'substr($0, 1, 2) == "  " && substr($0, 3, 1) != " " && substr($0, 24, 3) ~ /^[^ ] [^ ]$/ && substr($0, 1, 26) !~ /, /' || true)
  if [ -n "$crowded" ]; then
    echo "versions_test: $name --help has keys that run into their text, which help2man cannot tell apart:" >&2
    echo "$crowded" >&2
    status=1
  fi
done
[ "$status" = 0 ] && echo "versions_test: $* say $version, their help tables stand apart"
exit $status
