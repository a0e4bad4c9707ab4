#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 The Tavro authors
# SPDX-License-Identifier: Apache-2.0

# Makes the README's screenshots with the panel host's headless mode, from the scenarios in
# docs/scenarios/. Run from anywhere after building (./test or ./run builds the host).
set -euo pipefail
. "$(dirname "$0")/../scripts/arguments.sh" "$@"
cd "$(dirname "$0")/.."
host=build/apps/panel/tavro-panel
# The host finds the module in the build's class registry.
"$host" --register >/dev/null
"$host" --headless --screenshot docs/text.png
for s in html video picture notification outcome; do
  "$host" --headless --scenario "docs/scenarios/$s.json"
done
"$host" --headless --language 1025 --scenario docs/scenarios/arabic.json

# The atlas's contact sheet, shown by the panel's own browser as the page of a topic in a copy
# of the example, and cut to the page's band with ImageMagick's convert.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$host" --atlas "$work/atlas" --languages English --resolutions 1280 >/dev/null
cp -r examples/panel "$work/panel"
page="$work/panel/Program/Help/M1/Alarms/English"
cp -r "$work/atlas/." "$page/"
mv "$page/index.html" "$page/12.htm"
"$host" --headless --root "$work/panel" --set 'Ch-1.intern<.hilfe_fehler>=12' --screenshot "$work/atlas.png"
convert "$work/atlas.png" -crop 1280x762+0+151 +repage docs/atlas.png

# A form made in Qt Designer: as Designer shows it (on a bare X server, with the build's plugin,
# the window grabbed with ImageMagick's import) and as tavro-panel runs it.
form=examples/forms/side_by_side.ui
"$host" --headless --form "$form" --screenshot docs/form.png
mkdir -p "$work/plugins/designer"
ln -s "$PWD/build/apps/designer/libtavro_designer_plugin.so" "$work/plugins/designer/"
QT_PLUGIN_PATH="$work/plugins" xvfb-run -a -s "-screen 0 2800x1500x24" bash -c '
  "$(qtpaths6 --query QT_HOST_BINS)/designer" "$1" >/dev/null 2>&1 & pid=$!
  sleep 8
  for w in $(xdotool search --onlyvisible --name "Designer"); do xdotool windowmove "$w" 0 0 windowsize "$w" 2800 1500; done
  sleep 3
  import -window root "$2"
  kill "$pid"' designer "$form" "$work/designer.png"
convert "$work/designer.png" -resize 50% docs/designer_form.png

# Qt Linguist with the translators' file of a copy of the example without its Arabic texts, the
# help text of alarm 7 chosen (the "Sources and Forms" pane closed to give the editor room).
cp -r examples/panel "$work/untranslated"
sqlite3 "$work/untranslated/Program/HelpText.mdb" "DELETE FROM AlarmText WHERE Language = 1025; DELETE FROM WarningText WHERE Language = 1025"
sqlite3 "$work/untranslated/Program/Kestrano.vws" "DELETE FROM Texts WHERE Language = 1025"
build/apps/panel/tavro-check --root "$work/untranslated" --export-translations "$work/ts" --from Deutsch --to Arabic >/dev/null
xvfb-run -a -s "-screen 0 1400x900x24" bash -c '
  "$(qtpaths6 --query QT_HOST_BINS)/linguist" "$1" >/dev/null 2>&1 & pid=$!
  sleep 5
  w=$(xdotool search --onlyvisible --name "Linguist" | head -1)
  xdotool windowmove "$w" 0 0 windowsize "$w" 1400 900
  sleep 2
  xdotool mousemove 1391 67 click 1
  sleep 1
  xdotool mousemove 330 122 click 1
  sleep 2
  import -window root "$2"
  kill "$pid"' linguist "$work/ts/Arabic.ts" docs/linguist.png
