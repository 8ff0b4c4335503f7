#!/usr/bin/env bash
# Builds the measurement layer parser's fuzz target in a tree of its own and
# runs it for a bounded time, seeded with layers the writer made. A crash,
# sanitizer report, leak or time-out fails the run; the input that caused it
# is kept in WORK_DIR/artifacts.
#   run_layer_fuzz.sh SOURCE_DIR WORK_DIR SECONDS
set -euo pipefail
source_dir=$1 work=$2 seconds=$3
here=$source_dir/tests/app/measure/fuzz
compiler=$(command -v clang++ || true)
if [ -z "$compiler" ]; then
    echo "run_layer_fuzz: clang++ is missing (Debian package clang)" >&2
    exit 1
fi
cmake -S "$here" -B "$work/tree" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANDREL_SOURCE_DIR="$source_dir" >/dev/null
cmake --build "$work/tree" >/dev/null
rm -rf "$work/seeds" "$work/corpus" "$work/artifacts"
mkdir -p "$work/seeds" "$work/corpus" "$work/artifacts"
# What Qt's offscreen platform keeps to the end is no leak of ours.
export LSAN_OPTIONS=suppressions=$source_dir/tests/app/lsan.supp:print_suppressions=0
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$work/tree/layer_fuzz_seeds" "$work/seeds"
if ! "$work/tree/fuzz_measure_layer" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "$work/corpus" "$work/seeds" 2>"$work/fuzz.log"; then
    tail -n 60 "$work/fuzz.log" >&2
    echo "run_layer_fuzz: the parser failed on an input kept in $work/artifacts:" >&2
    ls -l "$work/artifacts" >&2
    exit 1
fi
grep -E "^(Done|stat::)" "$work/fuzz.log" || true
