#!/usr/bin/env bash
# Builds the small TIFF reader's fuzz target in a tree of its own and runs it
# for a bounded time, seeded with the generated TIFF fixtures and the damaged
# files of tests/data/app/tiff. An input that fails it belongs in
# tests/data/app/tiff as a regression file.
#   run_tiff_fuzz.sh SOURCE_DIR WORK_DIR SECONDS PYTHON
set -euo pipefail
source_dir=$1 work=$2 seconds=$3 python=$4
. "$source_dir/tests/app/support/fuzz_tree.sh"
fuzz_tree_build run_tiff_fuzz "$source_dir/tests/app/files/fuzz" "$work" "$source_dir"
"$python" "$source_dir/tests/app/files/tiff_fixtures.py" "$work/seeds"
cp "$source_dir"/tests/data/app/tiff/*.tif "$work/seeds/"
# Each input is written to a file: in memory when /dev/shm is there (twenty
# times the executions of a disk).
scratch=$(mktemp -d /dev/shm/tiff-fuzz.XXXXXX 2>/dev/null || mktemp -d "$work/tmp.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export TMPDIR=$scratch
fuzz_tree_run run_tiff_fuzz fuzz_small_tiff_reader "$work" "$seconds"
