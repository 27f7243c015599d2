#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time on a scratch copy of its
# seed corpus (the kept corpus in fuzz/corpus never grows). A finding fails the run and stays in
# build/fuzz/findings. FUZZ_SECONDS sets the time per target.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-20}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j 8

scratch=$(mktemp -d /tmp/tumbrello-fuzz.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
findings=build/fuzz/findings
mkdir -p "$findings"

# name, binary, kept seed corpus (empty: none)
targets=(
    "kit_binary build/fuzz/fuzz/fuzz_kit_binary fuzz/corpus/kit_binary"
    "load_state build/fuzz/fuzz/fuzz_load_state fuzz/corpus/load_state"
    "index_values build/fuzz/fuzz/fuzz_index_values fuzz/corpus/index_values"
    "groove_pattern build/fuzz/tests/grooves/groove_pattern_fuzz"
    "kit_file build/fuzz/fuzz/library/fuzz_kit_file fuzz/corpus/kit_file"
    "sound_file build/fuzz/fuzz/library/fuzz_sound_file fuzz/corpus/sound_file"
    "kit_text build/fuzz/fuzz/library/fuzz_kit_text fuzz/corpus/kit_text"
    "sound_text build/fuzz/fuzz/library/fuzz_sound_text fuzz/corpus/sound_text"
    "bundle build/fuzz/fuzz/library/fuzz_bundle fuzz/corpus/bundle"
)

status=0
for entry in "${targets[@]}"; do
    read -r target binary seeds <<<"$entry"
    echo "=== fuzz $target (${seconds}s) ==="
    mkdir -p "$scratch/$target"
    # Bounded time, a hang limit per input and a cap on any single allocation.
    if ! "$binary" "$scratch/$target" ${seeds:+"$seeds"} \
        -max_total_time="$seconds" -timeout=10 -malloc_limit_mb=64 -rss_limit_mb=1024 \
        -artifact_prefix="$findings/$target-" -print_final_stats=1 2>"$scratch/$target.log"; then
        tail -40 "$scratch/$target.log"
        status=1
    else
        grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$scratch/$target.log" || true
    fi
done
exit $status
