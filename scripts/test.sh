#!/usr/bin/env bash
# Builds both presets (and the sanitizer variants of the portable core) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

scratch=$(mktemp -d /tmp/tumbrello-test.XXXXXX)
xvfb_pid=""
cleanup() {
    WINEPREFIX="$scratch/prefix" /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" >/dev/null 2>&1 || true
    rm -rf "$scratch"
}
trap cleanup EXIT

status=0
run_preset() {
    local preset=$1
    echo "=== $preset ==="
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    ctest --preset "$preset" || status=1
}

run_preset native
run_preset native-asan
run_preset native-tsan

# The readers of untrusted bytes and texts under libFuzzer, each for a bounded time.
bash scripts/fuzz.sh || status=1

# One throw-away Wine prefix and one virtual display for all Windows tests of this run.
export WINEPREFIX="$scratch/prefix" HOME="$scratch/home" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$HOME"
# Xvfb picks a free display itself and reports its number, so parallel runs never share one.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$scratch/display" ] && break
    sleep 0.1
done
if [ ! -s "$scratch/display" ]; then
    echo "tests: Xvfb did not start"
    exit 1
fi
export DISPLAY=":$(tr -d '[:space:]' <"$scratch/display")"
/usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1 || true
run_preset windows

if [ $status -ne 0 ]; then
    echo "tests: FAILED"
    exit 1
fi
echo "tests: all presets passed"
