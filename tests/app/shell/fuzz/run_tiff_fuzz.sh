#!/usr/bin/env bash
# Builds the small TIFF reader's fuzz target in a tree of its own and runs it
# for a bounded time, seeded with the generated TIFF fixtures and the damaged
# files of tests/data/app/tiff. A crash, sanitizer report, leak or time-out
# fails the run; the input that caused it is kept in WORK_DIR/artifacts and
# belongs in tests/data/app/tiff as a regression file.
#   run_tiff_fuzz.sh SOURCE_DIR WORK_DIR SECONDS PYTHON
set -euo pipefail
source_dir=$1 work=$2 seconds=$3 python=$4
here=$source_dir/tests/app/shell/fuzz
compiler=$(command -v clang++ || true)
if [ -z "$compiler" ]; then
    echo "run_tiff_fuzz: clang++ is missing (Debian package clang)" >&2
    exit 1
fi
cmake -S "$here" -B "$work/tree" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANDREL_SOURCE_DIR="$source_dir" >/dev/null
cmake --build "$work/tree" >/dev/null
rm -rf "$work/seeds" "$work/corpus" "$work/artifacts"
mkdir -p "$work/seeds" "$work/corpus" "$work/artifacts"
"$python" "$source_dir/tests/app/shell/tiff_fixtures.py" "$work/seeds"
cp "$source_dir"/tests/data/app/tiff/*.tif "$work/seeds/"
# Each input is written to a file: in memory when /dev/shm is there (twenty
# times the executions of a disk).
scratch=$(mktemp -d /dev/shm/tiff-fuzz.XXXXXX 2>/dev/null || mktemp -d "$work/tmp.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export TMPDIR=$scratch
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
if ! "$work/tree/fuzz_small_tiff_reader" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "$work/corpus" "$work/seeds" 2>"$work/fuzz.log"; then
    tail -n 60 "$work/fuzz.log" >&2
    echo "run_tiff_fuzz: the reader failed on an input kept in $work/artifacts:" >&2
    ls -l "$work/artifacts" >&2
    exit 1
fi
grep -E "^(Done|stat::)" "$work/fuzz.log" || true
