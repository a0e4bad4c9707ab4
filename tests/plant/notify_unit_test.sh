#!/bin/sh
# SPDX-FileCopyrightText: 2026-2027 The Tavro authors
# SPDX-License-Identifier: Apache-2.0

# The gateway's service unit as systemd reads it: systemd-analyze verify, with the unit's program
# the built tavro-notify (the packaged path exists only where the package is installed) and its
# manual page the built one. Any finding fails it: systemd-analyze only warns of an unknown key.
# Skipped (77) where systemd-analyze is not installed.
# Usage: notify_unit_test.sh UNIT TAVRO_NOTIFY MANDIR
set -eu
. "$(dirname "$0")/../../scripts/arguments.sh" "$@"
command -v systemd-analyze >/dev/null || { echo "systemd-analyze is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sed "s|^ExecStart=[^ ]*|ExecStart=$2|" "$1" >"$work/tavro-notify.service"
# The configuration, which holds the secrets, reaches the gateway as a credential.
grep -q "^LoadCredential=notify.json:/etc/tavro/notify.json\$" "$work/tavro-notify.service"
grep -q "^ExecStart=$2 --config %d/notify.json\$" "$work/tavro-notify.service"
findings=$(MANPATH=$3 systemd-analyze verify "$work/tavro-notify.service" 2>&1) || { echo "$findings"; exit 1; }
[ -z "$findings" ] || { echo "$findings"; exit 1; }
# Hardened as far as the gateway can run: systemd's exposure level at most 1.1 (README).
systemd-analyze security --offline=yes --threshold=11 "$work/tavro-notify.service" >/dev/null ||
  { systemd-analyze security --offline=yes "$work/tavro-notify.service"; exit 1; }
