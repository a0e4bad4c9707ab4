#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 The Tavro authors
# SPDX-License-Identifier: Apache-2.0

# A panel without a desktop: tavro-panel under Weston's kiosk shell on its headless back end
# (QT_QPA_PLATFORM=wayland, Qt's Wayland platform), on an output smaller than the help's own
# 1280 x 1024. The kiosk shell makes the panel's window full screen; the panel takes that size
# (a window that insisted on its own would be a protocol error, and the panel would end) and
# paints its first frame there: the panel's side of the Wayland protocol (WAYLAND_DEBUG=client)
# shows the full-screen configure acknowledged and a frame attached and committed after it, and
# the panel is still running.
# Usage: kiosk_test.sh TAVRO_PANEL INSTALLATION
set -euo pipefail
. "$(dirname "$0")/../../scripts/arguments.sh" "$@"
panel=$1
root=$2
command -v weston >/dev/null || { echo "kiosk_test: needs weston (scripts/packages.sh test installs it)" >&2; exit 1; }
work=$(mktemp -d)
runtime=$work/runtime
mkdir -m 700 "$runtime"
socket=tavro-kiosk-$$
weston_pid=
panel_pid=
finish() {
  [ -n "$panel_pid" ] && kill "$panel_pid" 2>/dev/null || true
  [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT
export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$socket
weston --backend=headless-backend.so --shell=kiosk-shell.so --socket="$socket" --width=1024 --height=768 \
  >"$work/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 1 100); do
  [ -S "$runtime/$socket" ] && break
  sleep 0.1
done
[ -S "$runtime/$socket" ] || { cat "$work/weston.log" >&2; echo "kiosk_test: weston did not start" >&2; exit 1; }
WAYLAND_DEBUG=client QT_QPA_PLATFORM=wayland "$panel" --root "$root" >"$work/panel.out" 2>"$work/panel.err" &
panel_pid=$!
# The kiosk shell's configure of the output's size, acknowledged, then a frame after it.
painted() {
  awk '/xdg_toplevel@[0-9]+\.configure\(1024, 768,/ { configured = 1 }
       configured && /ack_configure/ { acked = 1 }
       acked && /wl_surface@[0-9]+\.attach\(wl_buffer/ { attached = 1 }
       attached && /wl_surface@[0-9]+\.commit\(\)/ { found = 1 }
       END { exit !found }' "$work/panel.err"
}
for _ in $(seq 1 300); do
  if ! kill -0 "$panel_pid" 2>/dev/null; then
    grep -v '^\[' "$work/panel.err" >&2 || true
    echo "kiosk_test: tavro-panel ended under the kiosk shell" >&2
    exit 1
  fi
  painted && break
  sleep 0.1
done
if ! painted; then
  grep -E 'configure|attach|commit|error' "$work/panel.err" | tail -20 >&2
  echo "kiosk_test: the panel painted no frame full screen (1024 x 768) under the kiosk shell" >&2
  exit 1
fi
# Still there a moment later: no protocol error ended it after its first frame.
sleep 1
kill -0 "$panel_pid" 2>/dev/null || { grep -i error "$work/panel.err" >&2; echo "kiosk_test: tavro-panel ended" >&2; exit 1; }
echo "kiosk_test: tavro-panel painted its first frame full screen under weston's kiosk shell"
