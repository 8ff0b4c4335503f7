#!/usr/bin/env bash
# Builds the measurement layer parser's fuzz target in a tree of its own and
# runs it for a bounded time, seeded with layers the writer made.
#   run_layer_fuzz.sh SOURCE_DIR WORK_DIR SECONDS
set -euo pipefail
source_dir=$1 work=$2 seconds=$3
. "$source_dir/tests/app/support/fuzz_tree.sh"
fuzz_tree_build run_layer_fuzz "$source_dir/tests/app/measure/fuzz" "$work" "$source_dir"
# What Qt's offscreen platform keeps to the end is no leak of ours.
export LSAN_OPTIONS=suppressions=$source_dir/tests/app/lsan.supp:print_suppressions=0
"$work/tree/layer_fuzz_seeds" "$work/seeds"
fuzz_tree_run run_layer_fuzz fuzz_measure_layer "$work" "$seconds"
