#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 The Tavro authors
# SPDX-License-Identifier: Apache-2.0

# ./test refuses a build folder configured without its tests and takes one with them, whichever
# way the option was written. Usage: build_has_tests_test.sh CHECK_SCRIPT
set -euo pipefail
. "$(dirname "$0")/../scripts/arguments.sh" "$@"
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/build"
for value in OFF off 0 FALSE; do
  printf 'BUILD_TESTING:BOOL=%s\n' "$value" >"$work/build/CMakeCache.txt"
  if "$check" "$work/build" 2>"$work/err"; then
    echo "build_has_tests_test: BUILD_TESTING=$value taken for a tree with tests" >&2
    exit 1
  fi
  grep -q 'configured with -DBUILD_TESTING=OFF' "$work/err" ||
    { echo "build_has_tests_test: the refusal does not say why" >&2; cat "$work/err" >&2; exit 1; }
done
for value in ON on 1 TRUE; do
  printf 'BUILD_TESTING:BOOL=%s\n' "$value" >"$work/build/CMakeCache.txt"
  "$check" "$work/build" || { echo "build_has_tests_test: BUILD_TESTING=$value refused" >&2; exit 1; }
done
echo "build_has_tests_test: a tree without its tests is refused, one with them taken"
