#!/usr/bin/env bash
# Builds both presets (and the sanitizer variants of the portable core) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

source scripts/wine-session.sh
make_wine_scratch test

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
if ! start_wine_session "$scratch"; then
    echo "tests: Xvfb did not start"
    exit 1
fi
run_preset windows

if [ $status -ne 0 ]; then
    echo "tests: FAILED"
    exit 1
fi
echo "tests: all presets passed"
