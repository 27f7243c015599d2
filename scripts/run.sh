#!/usr/bin/env bash
# The main job: builds the Windows deliverables and plays Tumbrello's kits, rendered to WAV files
# by the Windows render tool under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)"
out="$PWD/build/renders"
mkdir -p "$out"
# Wine sees the Linux root as drive Z:; the tool's lines name the files as Windows sees them, so
# they are shown with the Linux path instead.
windows_out="Z:${out//\//\\}"
tools/wine-run --session build/windows/wine build/windows/tools/tumbrello_render.exe "$windows_out" |
    while IFS= read -r line; do
        echo "${line//"$windows_out\\"/"$out/"}"
    done
echo "WAV files: $out"
