#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 The Tavro authors
# SPDX-License-Identifier: Apache-2.0

# Gives each file of the tree that states no licence the project's SPDX header: the files that
# `reuse lint` lists without copyright and licensing information get two lines, the copyright
# of 2026-2027 The Tavro authors and the licence Apache-2.0, as SPDX tags in the comment syntax
# of their kind, after a "#!" or "<?xml" first line. It names each file it
# changes. A file of others, or one that cannot hold a comment (data, JSON, pictures), belongs in
# .reuse/dep5 instead: the script changes no binary file and no file whose kind it does not know,
# nor one that already has an SPDX tag but not both; it names those and exits 1. Run it again at
# any time: files that state their licence are left as they are.
set -euo pipefail
. "$(dirname "$0")/arguments.sh" "$@"
cd "$(dirname "$0")/.."
command -v reuse >/dev/null || { echo "spdx_headers.sh: needs reuse (scripts/packages.sh installs it)" >&2; exit 2; }
# The tags are put together here so that reuse does not read this script's text as its own.
tag=SPDX
copyright="$tag-FileCopyrightText: 2026-2027 The Tavro authors"
licence="$tag-License-Identifier: Apache-2.0"


# comment_style FILE: prints "open close" (close may be empty) for the comment of FILE's kind.
comment_style() {
  local name=${1##*/}
  name=${name%.in}
  case "$name" in
    *.cpp | *.h | *.c | *.cc | *.hpp | *.dot | *.js | *.qml) echo '//' ;;
    *.map | *.css) echo '/* */' ;;
    *.md | *.htm | *.html | *.xml | *.ui | *.svg | *.qrc | *.ts) echo '<!-- -->' ;;
    *.sql) echo '--' ;;
    CMakeLists.txt | *.cmake | *.sh | *.py | *.conf | *.service | *.yml | *.yaml | *.toml | \
      .gitignore | .clang-format | .clang-tidy | .gitattributes | *.supp | *.desktop) echo '#' ;;
    *.*) ;;
    *) head -c 2 "$1" | grep -q '^#!' && echo '#' ;;
  esac
}

mapfile -t files < <(reuse lint 2>/dev/null | sed -n '/^# MISSING COPYRIGHT AND LICENSING INFORMATION/,/^# SUMMARY/s/^\* //p' | sort -u)
status=0
for file in "${files[@]}"; do
  [ -f "$file" ] || continue
  if [ -s "$file" ] && ! grep -qI '' "$file"; then
    echo "$file: binary; give it a paragraph in .reuse/dep5" >&2; status=1; continue
  fi
  if grep -qE "$tag-(License-Identifier|FileCopyrightText):" "$file"; then
    echo "$file: has SPDX tags but not both; complete them by hand" >&2; status=1; continue
  fi
  read -r open close <<<"$(comment_style "$file")"
  if [ -z "$open" ]; then
    echo "$file: no comment syntax known for its kind; add it here or to .reuse/dep5" >&2; status=1; continue
  fi
  first=$(head -n 1 "$file")
  keep=0
  case "$first" in '#!'* | '<?xml'*) keep=1 ;; esac
  {
    [ $keep -eq 1 ] && printf '%s\n' "$first"
    printf '%s %s%s\n' "$open" "$copyright" "${close:+ $close}"
    printf '%s %s%s\n' "$open" "$licence" "${close:+ $close}"
    rest=$(tail -n +$((keep + 1)) "$file"; printf x)
    rest=${rest%x}
    [ -n "$rest" ] && [ "${rest:0:1}" != $'\n' ] && printf '\n'
    printf '%s' "$rest"
  } >"$file.spdx-new"
  chmod --reference="$file" "$file.spdx-new"
  mv "$file.spdx-new" "$file"
  echo "$file"
done
exit $status
