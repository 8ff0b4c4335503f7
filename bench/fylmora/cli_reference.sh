#!/usr/bin/env bash
# Times whole command-line runs that compose a pan at its true offsets, the
# stitching canvas beside OpenCV's multi-band blender, with hyperfine, and
# prints ours / reference / ratio. Run by hand from the repository root:
#   bench/fylmora/cli_reference.sh [build dir] [pan: 1280 | pan_int | pan_sub]
set -euo pipefail
build=${1:-build}
pan=${2:-1280}
tool="$build/bench/fylmora/fylmora_compose"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# One core for both, as the in-process benchmarks.
export OPENCV_FOR_THREADS_NUM=1
hyperfine --warmup 1 --runs 10 --export-json "$work/times.json" \
    -n ours "taskset -c 2 $tool canvas $pan $work/ours.png" \
    -n reference "taskset -c 2 $tool opencv $pan $work/reference.png"
python3 - "$work/times.json" "$pan" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
ours, ref = results["ours"]["median"], results["reference"]["median"]
print(f"\n{'command line':<44} {'ours s':>8} {'ref s':>8} {'ratio':>7} {'floor':>7}  reference")
print(f"{'fylmora_compose pan ' + sys.argv[2]:<44} {ours:8.3f} {ref:8.3f} {ours / ref:7.2f} {'-':>7}"
      "  cv::detail::MultiBandBlender 5")
PY
