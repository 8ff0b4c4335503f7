#!/usr/bin/env bash
# Makes the committed test data of tests/fylmora from the retina photograph of
# Debian's python3-skimage. Run once, from the repository root, with a build
# tree that has the generator:
#   cmake --build build --target fylmora_make_testdata
#   tests/data/fylmora/make_data.sh build
set -euo pipefail
build=${1:-build}
python=${PYTHON:-/usr/bin/python3}
photo=$("$python" -c 'import os, skimage.data; print(os.path.join(os.path.dirname(skimage.data.__file__), "retina.jpg"))')
out=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out/pan_int" "$out/pan_sub" "$out/focus"
"$build/tests/fylmora/support/fylmora_make_testdata" "$photo" "$out"
