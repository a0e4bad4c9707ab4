#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 The Tavro authors
# SPDX-License-Identifier: Apache-2.0

# A host of its own written from "Writing a host" shows the help as tavro-panel does: the
# heading and the captions in the panel's language from the project texts, the same picture
# below the header band (whose clock may have moved on between the two).
# Usage: screenshot_test.sh HOST TAVRO_PANEL INSTALLATION [TAVRO_PANEL_OPTION...]
# (the options tavro-panel takes besides, such as --form FILE.ui for a host that shows that form)
set -euo pipefail
. "$(dirname "$0")/../../scripts/arguments.sh" "${@:1:3}"
consumer=$1
panel=$2
root=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
"$consumer" "$root" --screenshot "$work/consumer.png" 2>"$work/consumer.err" ||
  { cat "$work/consumer.err" >&2; echo "screenshot_test: $(basename "$consumer") failed" >&2; exit 1; }
"$panel" --headless --root "$root" "$@" --screenshot "$work/panel.png" 2>"$work/panel.err" ||
  { cat "$work/panel.err" >&2; echo "screenshot_test: tavro-panel failed" >&2; exit 1; }
# Below the header band (1560 twips, 104 pixels at 1280): heading, text, detail groups, footer.
for shot in consumer panel; do
  convert "$work/$shot.png" -crop 1280x920+0+104 +repage "$work/$shot-below-header.png"
done
differing=$(compare -metric AE "$work/consumer-below-header.png" "$work/panel-below-header.png" "$work/diff.png" 2>&1) || true
if [ "$differing" != 0 ]; then
  kept=${TMPDIR:-/tmp}/tavro-consumer-screenshot
  mkdir -p "$kept" && cp "$work"/*.png "$kept/"
  echo "screenshot_test: $differing pixels differ from tavro-panel's screen (the pictures are in $kept)" >&2
  exit 1
fi
echo "screenshot_test: $(basename "$consumer") shows the help as tavro-panel does"
