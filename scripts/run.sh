#!/usr/bin/env bash
# The main job: builds the Windows deliverables and plays Tumbrello's kits, rendered to WAV files
# by the Windows render tool under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)"
out="$PWD/build/renders"
mkdir -p "$out"
# Wine sees the Linux root as drive Z:.
tools/wine-run build/windows/tools/tumbrello_render.exe "Z:${out//\//\\}"
echo "WAV files: $out"
