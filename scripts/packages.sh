#!/usr/bin/env bash
# Installs the Debian packages the project needs that are missing. A no-op when all are there.
set -euo pipefail
. "$(dirname "$0")/arguments.sh" "$@"
packages=(
  cmake g++ pkg-config googletest libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev sqlite3 mdbtools mdbtools-dev
  qt6-base-dev qt6-multimedia-dev qt6-webengine-dev libgl-dev
  gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav
  fonts-dejavu-core linux-perf strace
  clang libfuzzer-14-dev
  mosquitto mosquitto-clients libmosquitto-dev libcurl4-openssl-dev openssl python3 graphviz
  imagemagick ffmpeg
  qt6-tools-dev qt6-l10n-tools qt6-tools-dev-tools linguist-qt6
  # The acknowledgement endpoint's HTTP server, with GnuTLS for HTTPS.
  libmicrohttpd-dev
  lintian help2man libsystemd-dev systemd
  # The shared outbox of several gateways (libpq; the server for the tests' throwaway clusters), and a
  # second MQTT 5 broker for the plant tests.
  postgresql-15 libpq-dev ejabberd
  # The licence check of the tree (reuse lint) and of the package (licensecheck).
  reuse licensecheck
  xvfb xauth xdotool
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then as_root=(); else as_root=(sudo); fi
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
