# Shared steps of the program's fuzz scripts, sourced by them: a fuzz target
# built in a tree of its own with clang, then run for a bounded time. A crash,
# sanitizer report, leak or time-out fails the run; the input that caused it
# is kept in WORK_DIR/artifacts.

# fuzz_tree_build NAME FUZZ_DIR WORK_DIR SOURCE_DIR: configures and builds
# the tree, and empties the seed, corpus and artifact folders.
fuzz_tree_build() {
    local name=$1 here=$2 work=$3 source_dir=$4 compiler
    compiler=$(command -v clang++ || true)
    if [ -z "$compiler" ]; then
        echo "$name: clang++ is missing (Debian package clang)" >&2
        exit 1
    fi
    # A tree configured from another folder (the fuzz folder has moved) is
    # made afresh: CMake refuses to reuse it.
    if [ -f "$work/tree/CMakeCache.txt" ] &&
        ! grep -qxF "CMAKE_HOME_DIRECTORY:INTERNAL=$here" "$work/tree/CMakeCache.txt"; then
        rm -rf "$work/tree"
    fi
    cmake -S "$here" -B "$work/tree" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANDREL_SOURCE_DIR="$source_dir" >/dev/null
    cmake --build "$work/tree" >/dev/null
    rm -rf "$work/seeds" "$work/corpus" "$work/artifacts"
    mkdir -p "$work/seeds" "$work/corpus" "$work/artifacts"
}

# fuzz_tree_run NAME TARGET WORK_DIR SECONDS: runs the built target over
# the seeds and prints libFuzzer's final figures.
fuzz_tree_run() {
    local name=$1 target=$2 work=$3 seconds=$4
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    if ! "$work/tree/$target" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
        -artifact_prefix="$work/artifacts/" "$work/corpus" "$work/seeds" 2>"$work/fuzz.log"; then
        tail -n 60 "$work/fuzz.log" >&2
        echo "$name: $target failed on an input kept in $work/artifacts:" >&2
        ls -l "$work/artifacts" >&2
        exit 1
    fi
    grep -E "^(Done|stat::)" "$work/fuzz.log" || true
}
