#!/usr/bin/env bash
# Makes the README's screenshots with the panel host's headless mode, from the scenarios in
# docs/scenarios/. Run from anywhere after building (./test or ./run builds the host).
set -euo pipefail
cd "$(dirname "$0")/.."
host=build/apps/panel/tavro-panel
"$host" --headless --screenshot docs/text.png
for s in html video picture notification; do
  "$host" --headless --scenario "docs/scenarios/$s.json"
done
"$host" --headless --language 1025 --scenario docs/scenarios/arabic.json
