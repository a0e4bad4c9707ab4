#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 The Tavro authors
# SPDX-License-Identifier: Apache-2.0

# Says whether a build folder is configured with its tests (BUILD_TESTING on): a tree configured
# the way an install is built (-DBUILD_TESTING=OFF) would let ./test pass by running few of them.
# Usage: scripts/check_build_has_tests.sh BUILD_DIR; exit 1 with what to do when its tests are off.
set -euo pipefail
. "$(dirname "$0")/arguments.sh" "$@"
dir=$1
name=$(basename "$dir")
if ! grep -iqE '^BUILD_TESTING:BOOL=(on|1|true|yes|y)$' "$dir/CMakeCache.txt"; then
  echo "test: $name/ is configured with -DBUILD_TESTING=OFF, so most tests would not run: configure it" \
    "again with -DBUILD_TESTING=ON (cmake -S . -B $name -DBUILD_TESTING=ON), or remove $name/" >&2
  exit 1
fi
