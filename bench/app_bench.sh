#!/usr/bin/env bash
# Benchmark of the standalone program under Wine (figures, no pass or fail): the render thread's
# cost per device period at 48 kHz with the House kit playing "House Main" in "Big", and the UI
# thread's share of a core with the window open, once with that groove playing and once idle:
# over the whole run, start-up included, and over the last SECONDS - 2 seconds alone.
# The program keeps the counts and CPU times itself and reports them through TUMBRELLO_REPORT.
#   bash bench/app_bench.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)" >/dev/null
program="$PWD/build/windows/app/Tumbrello.exe"
driver="$PWD/build/windows/tests/app/app_driver.exe"

source scripts/wine-session.sh
make_wine_scratch bench
start_wine_session "$scratch" || { echo "app_bench: Xvfb did not start"; exit 1; }
printf 'pcm.!default { type plug slave.pcm "nul" }\npcm.nul { type null }\n' >"$scratch/asoundrc"
winpath() { local p=${1//\//\\}; echo "Z:$p"; }
drive() { /usr/lib/wine/wine64 "$driver" "$@" 2>/dev/null | tr -d '\r'; }
state=$(ls -d "$WINEPREFIX"/drive_c/users/*/AppData/Roaming 2>/dev/null | grep -v Public | head -1)/Tumbrello
mkdir -p "$state"

measure() {   # measure LABEL PLAY(0/1)
    local report="$scratch/report-$1.txt"
    # House is kit 0; its first groove is "House Main"; FX state 3 is "Big".
    drive write-state "$(winpath "$state/Standalone.state")" 0 0 3 >/dev/null
    ALSA_CONFIG_PATH="$scratch/asoundrc" TUMBRELLO_REPORT="$(winpath "$report")" \
        /usr/lib/wine/wine64 "$program" >/dev/null 2>&1 &
    local pid=$!
    drive wait 20000 >/dev/null
    [ "$2" = 1 ] && drive key 57 >/dev/null   # Space plays the loaded groove
    sleep 2
    local before after
    before=$(drive ui-cpu | tr ' ' '@')
    sleep "$((seconds - 2))"
    after=$(drive ui-cpu | tr ' ' '@')
    drive close 10000 >/dev/null
    wait "$pid" || true
    echo "$(tr -d '\r' <"$report" | grep '^close ' | tail -1) span=$before,$after"
}
summarise() {   # summarise LABEL CLOSE-LINE
    awk -v label="$1" '{
        for (i = 2; i <= NF; ++i) { split($i, kv, "="); v[kv[1]] = kv[2] }
        periods = v["periods"] > 0 ? v["periods"] : 1
        frames = v["frames"] / periods
        periodUs = frames / v["rate"] * 1e6
        busyUs = v["render_busy_ns"] / periods / 1000
        printf "%s: %d periods of %.0f frames (%.1f ms) at %d Hz in %.1f s\n", label, v["periods"], frames,
               periodUs / 1000, v["rate"], v["wall_ms"] / 1000
        printf "  render work per period: %.1f us = %.2f %% of the period\n", busyUs, 100 * busyUs / periodUs
        audioSeconds = v["frames"] / v["rate"]
        printf "  render thread CPU: %.2f %% of one core over the run; %.2f %% per second of audio (the null\n", \
               100 * v["render_cpu_ns"] / (v["wall_ms"] * 1e6), 100 * v["render_cpu_ns"] / (audioSeconds * 1e9)
        printf "  device takes %.1f s of audio in %.1f s)\n", audioSeconds, v["wall_ms"] / 1000
        printf "  UI thread CPU: %.2f %% of one core\n", 100 * v["ui_cpu_ns"] / (v["wall_ms"] * 1e6)
        split(v["span"], s, ",")
        split(s[1], b, "@")
        split(s[2], a, "@")
        if (a[2] > b[2]) printf "  UI thread CPU after the first 2 s: %.2f %% of one core\n", 100 * (a[1] - b[1]) / (a[2] - b[2])
    }' <<<"$2"
}
summarise "House Main in Big, playing" "$(measure playing 1)"
summarise "Window open, idle" "$(measure idle 0)"
