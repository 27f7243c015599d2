#!/usr/bin/env bash
# Tumbrello.exe under Wine on a virtual display, its sound recorded by ALSA's file plugin between
# WASAPI and a null device: one instance, the 1040 x 708 window, a pad struck from the computer
# keyboard (and, with --click, one clicked with the mouse), silence before it, the state file
# written on close and restored at the next start, and a screenshot of the running window.
# With --scale instead, on a 1920 x 1080 screen of its own with "Scale" 200 stored, a size that
# screen cannot show: the window opens at the largest size that fits, whole on the screen, its
# settings button opens the menu, and "Scale" stays as chosen.
#   app_e2e.sh PROGRAM DRIVER ARTIFACT_DIR [--click | --scale]
set -u
program=$1 driver=$2 artifacts=$3 mode=${4:-}
screen=1280x1024
if [ "$mode" = "--scale" ]; then
    screen=1920x1080
    unset DISPLAY WINEPREFIX   # a screen of that size, and a registry of its own
fi
mkdir -p "$artifacts"
scratch=$(mktemp -d /tmp/tumbrello-e2e.XXXXXX)
xvfb_pid="" own_prefix=""
cleanup() {
    [ -n "$own_prefix" ] && /usr/lib/wine/wineserver -k >/dev/null 2>&1
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" >/dev/null 2>&1
    rm -rf "$scratch"
}
trap cleanup EXIT
failures=0
check() {   # check DESCRIPTION COMMAND...
    if "${@:2}"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi
}

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ -z "${DISPLAY:-}" ]; then
    Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$scratch/display" >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
    export DISPLAY=":$(tr -d '[:space:]' <"$scratch/display")"
fi
if [ -z "${WINEPREFIX:-}" ]; then
    own_prefix=1
    export WINEPREFIX="$scratch/prefix" HOME="$scratch/home"
    mkdir -p "$HOME"
    /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1
fi

winpath() { local p=${1//\//\\}; echo "Z:$p"; }
cat >"$scratch/asoundrc" <<CONF
pcm.!default { type plug slave.pcm "rec" }
pcm.rec { type file slave.pcm "nul" file "$scratch/out.raw" format "raw" }
pcm.nul { type null }
CONF
report="$scratch/report.txt"
drive() { /usr/lib/wine/wine64 "$driver" "$@" 2>/dev/null | tr -d '\r'; }
start_program() {
    : >"$scratch/out.raw"
    ALSA_CONFIG_PATH="$scratch/asoundrc" TUMBRELLO_REPORT="$(winpath "$report")" \
        /usr/lib/wine/wine64 "$program" >/dev/null 2>&1 &
    program_pid=$!
    drive wait 15000 >/dev/null
}
stop_program() {
    drive close 10000 >/dev/null
    wait "$program_pid"
}
# Peak of the recording from byte offset $1 on: 32-bit float, 48 kHz, stereo.
peak_from() {
    tail -c +$(($1 + 1)) "$scratch/out.raw" >"$scratch/part.raw"
    [ -s "$scratch/part.raw" ] || { echo 0; return; }
    sox -t raw -r 48000 -e floating-point -b 32 -c 2 "$scratch/part.raw" -n stat 2>&1 |
        awk '/Maximum amplitude/ {print $3}'
}
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }
line_of() { grep "^$1 " "$report" | tail -1; }
field() { sed -n "s/.* $2=\([^ ]*\).*/\1/p" <<<"$1"; }

if [ "$mode" = "--scale" ]; then
    drive set-setting Scale 200 >/dev/null
    start_program
    client=$(drive client)
    check "a 200 % choice opens at 125 %, the largest size that fits 1920 x 1080 (client $client)" \
        [ "$client" = "1300x885" ]
    read -r left top right bottom width height <<<"$(drive client-on-screen)"
    check "the client ($left,$top)-($right,$bottom) lies on the ${width}x${height} screen" \
        [ "$left" -ge 0 -a "$top" -ge 0 -a "$right" -le "$width" -a "$bottom" -le "$height" ]
    sleep 1
    xwd -root -display "$DISPLAY" | convert xwd:- "$artifacts/tumbrello-scale-screen.png"
    check "a screenshot was saved to $artifacts/tumbrello-scale-screen.png" [ -s "$artifacts/tumbrello-scale-screen.png" ]
    menu=$(drive settings-menu 125)
    check "the settings button opens the settings menu under it ($menu)" [ "$menu" = "1" ]
    stop_program
    check "\"Scale\" stays 200 for a larger screen" [ "$(drive setting Scale)" = "200" ]
    if [ "$failures" -ne 0 ]; then
        echo "app_e2e: $failures check(s) failed"
        exit 1
    fi
    echo "app_e2e: all checks passed"
    exit 0
fi

# The state file lives in the prefix's roaming folder; start without one.
rm -f "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/Tumbrello/Standalone.state
: >"$report"

# First run: fresh state, window, silence, a key, a click, one instance, the screenshot, Space.
start_program
check "the window opens with a 1040 x 708 client" [ "$(drive client)" = "1040x708" ]
sleep 1.5
size_before=$(stat -c %s "$scratch/out.raw")
check "the output stream runs (recorded $size_before bytes)" [ "$size_before" -gt 48000 ]
check "the output is silent before any pad is struck" [ "$(peak_from 0)" = "0.000000" ]
drive key 44 >/dev/null   # Z: pad 1
sleep 1
peak_key=$(peak_from "$size_before")
check "the Z key's pad reaches ALSA (peak $peak_key)" above "$peak_key" 0.01
if [ "$mode" = "--click" ]; then
    sleep 4   # the key's hit and its reverb tail die away
    size_before=$(stat -c %s "$scratch/out.raw")
    quiet=$(peak_from "$((size_before - 48000 * 8 / 2))")
    check "the output is quiet again before the click (peak $quiet)" above 0.001 "$quiet"
    drive click 0 >/dev/null
    sleep 1
    peak_click=$(peak_from "$size_before")
    check "a clicked pad reaches ALSA (peak $peak_click)" above "$peak_click" 0.01
fi

drive minimize >/dev/null
sleep 0.3
check "the first window is minimised" [ "$(drive iconic)" = "1" ]
timeout 20 env TUMBRELLO_REPORT="$(winpath "$scratch/second.txt")" /usr/lib/wine/wine64 "$program" >/dev/null 2>&1
second=$?
check "a second instance exits at once with 0" [ "$second" -eq 0 ]
check "the second instance started nothing" [ ! -e "$scratch/second.txt" ]
check "one program window remains" [ "$(drive count)" = "1" ]
sleep 0.3
check "the first window is restored" [ "$(drive iconic)" = "0" ]
echo "note: the first window is in the foreground: $(drive foreground)"

sleep 0.5
xwd -name Tumbrello -display "$DISPLAY" | convert xwd:- "$artifacts/tumbrello-window.png"
check "a screenshot was saved to $artifacts/tumbrello-window.png" [ -s "$artifacts/tumbrello-window.png" ]

drive key 57 >/dev/null   # Space: the kit's first groove plays
sleep 1
stop_program
closed=$(line_of close)
check "the first run started from the defaults" grep -q "^start state=default kit=House groove=-1" "$report"
state_file=$(ls "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/Tumbrello/Standalone.state 2>/dev/null | head -1)
check "the state file was written on close" [ -s "$state_file" ]
saved=$(drive read-state "$(winpath "$state_file")")
check "it holds the kit and the groove that played ($saved)" \
    [ "$saved" = "kit=$(field "$closed" kit) groove=$(field "$closed" groove) fx=0" -a "$(field "$closed" groove)" != "-1" ]

# Second run: the same kit and groove come back.
: >"$report"
start_program
started=$(line_of start)
check "the next start restores them ($started)" \
    [ "$started" = "start state=restored kit=$(field "$closed" kit) groove=$(field "$closed" groove)" ]
stop_program

# Third run: another kit and groove saved by the engine come back too.
drive write-state "$(winpath "$state_file")" 7 1 3 >/dev/null
expected=$(drive read-state "$(winpath "$state_file")")
: >"$report"
start_program
started=$(line_of start)
check "a state of kit 7 restores it ($started)" \
    [ "start state=restored $(sed 's/ fx=.*//' <<<"$expected")" = "$started" ]
stop_program

if [ "$failures" -ne 0 ]; then
    echo "app_e2e: $failures check(s) failed"
    exit 1
fi
echo "app_e2e: all checks passed"
