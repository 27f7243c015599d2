#!/usr/bin/env bash
# The main job: builds the Windows deliverables and plays Tumbrello's kits, rendered to WAV files
# by the Windows render tool under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)"
out="$PWD/build/renders"
mkdir -p "$out"
tools/wine-run build/windows/tools/tumbrello_render.exe "$(/usr/bin/env WINEDEBUG=-all winepath -w "$out" 2>/dev/null || echo "$out")"
echo "WAV files: $out"
