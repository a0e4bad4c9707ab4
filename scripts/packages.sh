#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 The Tavro authors
# SPDX-License-Identifier: Apache-2.0

# Installs the Debian packages the project needs that are missing, and says first which and how
# many (with what they depend on). A no-op when all are there.
# Usage: scripts/packages.sh [run|test]
#   run   what building and running tavro-panel need (./run): the compilers, Qt, the libraries
#         the programs link, GoogleTest and Benchmark (build/ is configured with its tests),
#         help2man for the manual pages, the video elements and the default font
#   test  all that, and what the tests and checks use besides (./test): brokers, PostgreSQL,
#         clang and libFuzzer, Xvfb and xdotool, Weston, lintian, ImageMagick, Linguist's tools, ...
#         (the default)
set -euo pipefail
. "$(dirname "$0")/arguments.sh" "$@"
set_name=${1:-test}
run_packages=(
  cmake g++ pkg-config googletest libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev mdbtools-dev
  qt6-base-dev qt6-multimedia-dev qt6-webengine-dev libgl-dev qt6-tools-dev
  libmosquitto-dev libcurl4-openssl-dev libsystemd-dev
  # The acknowledgement endpoint's HTTP server, with GnuTLS for HTTPS.
  libmicrohttpd-dev
  help2man
  gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav fonts-dejavu-core
)
test_packages=(
  sqlite3 mdbtools linux-perf strace
  clang libfuzzer-14-dev
  mosquitto mosquitto-clients openssl python3 graphviz
  imagemagick ffmpeg
  qt6-l10n-tools qt6-tools-dev-tools linguist-qt6
  lintian systemd
  # The shared outbox of several gateways (libpq; the server for the tests' throwaway clusters), and a
  # second MQTT 5 broker for the plant tests.
  postgresql-15 libpq-dev ejabberd
  # The licence check of the tree (reuse lint) and of the package (licensecheck).
  reuse licensecheck
  xvfb xauth xdotool
  # A panel without a desktop: Weston's kiosk shell on its headless back end, Qt's Wayland platform.
  weston qt6-wayland
)
case "$set_name" in
run) packages=("${run_packages[@]}"); what="what building and running tavro-panel need" ;;
test) packages=("${run_packages[@]}" "${test_packages[@]}"); what="what building, running and testing need" ;;
*) echo "packages.sh: '$set_name' is not a set of packages: run or test (--help)" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then as_root=(); else as_root=(sudo); fi
"${as_root[@]}" apt-get update -qq
# apt's own count of what comes with them, from a dry run.
all=$(apt-get install -s -qq --no-install-recommends "${missing[@]}" 2>/dev/null | grep -c '^Inst ' || true)
echo "packages: installing ${#missing[@]} packages, $what (${all:-?} with what they depend on): ${missing[*]}"
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
