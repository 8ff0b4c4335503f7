#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz tree for a bounded time, in parallel:
#   tests/fuzz/run_fuzzers.sh [tree] [seconds per target] [parallel runs]
# (defaults build-fuzz, 60, JOBS or the processor count; 0 runs all at once),
# and closes on a line "fuzz: N passed, N failed". Each target starts
# from its committed seed corpus; what it finds goes to a scratch folder, so
# the tree stays as committed. A crash, leak or time-out fails the run and
# its input is kept in <tree>/fuzz-artifacts; copy it to
# tests/fuzz/<target>/crashes/ as the regression input once fixed.
# The mutations follow a fixed seed (FUZZ_SEED, default 1), so a run repeats
# the same inputs as far as its time reaches and CI does not fail at random.
set -euo pipefail
cd "$(dirname "$0")/../.."
tree=${1:-build-fuzz}
seconds=${2:-60}
parallel=${3:-${JOBS:-$(nproc)}}
seed=${FUZZ_SEED:-1}
artifacts="$tree/fuzz-artifacts"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$artifacts"

targets=()
for program in "$tree"/tests/fuzz/fuzz_*; do
    [ -x "$program" ] && targets+=("$(basename "$program" | sed 's/^fuzz_//')")
done
if [ ${#targets[@]} -eq 0 ]; then
    echo "no fuzz targets in $tree (scripts/build fuzz)" >&2
    exit 1
fi

run_one() {
    local target=$1 corpus="$work/$1"
    mkdir -p "$corpus"
    if ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$tree/tests/fuzz/fuzz_$target" -seed="$seed" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$artifacts/$target-" \
        "$corpus" "tests/fuzz/$target/corpus" >"$work/$target.log" 2>&1; then
        echo "fuzz $target: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$target.log" |
            grep -o '[0-9]*$') inputs in ${seconds}s, ok"
    else
        echo "fuzz $target: FAILED"
        tail -60 "$work/$target.log"
        return 1
    fi
}
export -f run_one
export tree seconds seed artifacts work
status=0
printf '%s\n' "${targets[@]}" | xargs -P "$parallel" -I{} bash -c 'run_one {}' | tee "$work/summary" ||
    status=$?
echo "fuzz: $(grep -c ', ok$' "$work/summary") passed, $(grep -c ': FAILED$' "$work/summary") failed"
exit "$status"
