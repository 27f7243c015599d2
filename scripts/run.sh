#!/usr/bin/env bash
# The main job: builds the Windows deliverables and starts Tumbrello.exe under Wine. With a display
# the program window opens and stays until it is closed. Without one (a build server) the program
# runs for a few seconds on a private virtual display, a screenshot of its window is saved, the
# program is closed, and the kits are rendered to WAV files by the Windows render tool.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)"
program="$root/build/windows/app/Tumbrello.exe"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# A local display counts when its X socket exists; a remote one is taken as given.
has_display() {
    [ -n "${DISPLAY:-}" ] || return 1
    [[ $DISPLAY == :* ]] || return 0
    local n=${DISPLAY#:}
    [ -S "/tmp/.X11-unix/X${n%%.*}" ]
}
if has_display; then
    echo "Starting $program"
    exec /usr/lib/wine/wine64 "$program"
fi

source scripts/wine-session.sh
make_wine_scratch run
start_wine_session "$scratch" || { echo "run: Xvfb did not start"; exit 1; }
# No sound hardware here: the program plays into ALSA's null device.
printf 'pcm.!default { type null }\n' >"$scratch/asoundrc"

shots="$root/build/screenshots"
mkdir -p "$shots"
ALSA_CONFIG_PATH="$scratch/asoundrc" /usr/lib/wine/wine64 "$program" >/dev/null 2>&1 &
program_pid=$!
driver="$root/build/windows/tests/app/app_driver.exe"
/usr/lib/wine/wine64 "$driver" wait 20000 >/dev/null 2>&1 || echo "Tumbrello.exe did not open its window"
sleep 4
xwd -name Tumbrello -display "$DISPLAY" | convert xwd:- "$shots/tumbrello.png" || echo "no screenshot"
/usr/lib/wine/wine64 "$driver" close 10000 >/dev/null 2>&1 || true
wait "$program_pid" || true
echo "Screenshot of Tumbrello.exe: $shots/tumbrello.png"

out="$root/build/renders"
mkdir -p "$out"
# Wine sees the Linux root as drive Z:.
/usr/lib/wine/wine64 build/windows/tools/tumbrello_render.exe "Z:${out//\//\\}" | tr -d '\r' |
    sed 's|Z:\\|/|; s|\\|/|g'
echo "WAV files: $out"
