#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 The Tavro authors
# SPDX-License-Identifier: Apache-2.0

# A keyboard-only panel: a host of the help in a window on a bare X server (no window manager,
# nobody clicks), F2 and then F11 typed at it. The help must take the keyboard by itself,
# whichever host shows it: F2 shows the picture view, F11 hands 1111 to the HMI, which closes the
# help. Where the host writes a dump (@DUMP@ in its command line), the dump says which view F2
# showed.
# Usage: keyboard_test.sh WINDOW_TITLE HOST_COMMAND...
set -euo pipefail
# The title is the script's argument; the host's command line after it is the host's own.
. "$(dirname "$0")/../../scripts/arguments.sh" "${1:-}"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
title=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
command=()
dump=
for a in "$@"; do
  if [ "$a" = @DUMP@ ]; then dump=$work/dump.json; a=$dump; fi
  command+=("$a")
done
"${command[@]}" >"$work/out" 2>"$work/err" &
pid=$!
# The window is there when X knows it by its title.
if ! timeout 60 xdotool search --sync --name "$title" >/dev/null; then
  kill "$pid" 2>/dev/null || true
  echo "keyboard_test: no window \"$title\" appeared" >&2
  cat "$work/err" >&2
  exit 1
fi
# The help builds its screen while it is shown; give it a moment before the first key.
sleep 1
xdotool key F2
sleep 0.5
xdotool key F11
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  kill "$pid"
  echo "keyboard_test: F11 did not close the help: its window never had the keyboard" >&2
  cat "$work/err" >&2
  exit 1
fi
wait "$pid" || { echo "keyboard_test: the host failed" >&2; cat "$work/err" >&2; exit 1; }
grep -q '^key operation: 1111$' "$work/out" || { echo "keyboard_test: no key operation 1111" >&2; exit 1; }
if [ -n "$dump" ]; then
  # View 3 is the picture view.
  modus=$(sed -n 's/.*"Modus": \([0-9]*\).*/\1/p' "$dump" | head -1)
  [ "$modus" = 3 ] || { echo "keyboard_test: F2 left the view at $modus, not the picture view (3)" >&2; exit 1; }
fi
echo "keyboard_test: F2 and F11 reached the help in \"$title\" with no click"
