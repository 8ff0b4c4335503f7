#!/usr/bin/env bash
# Times the measurement layer with hyperfine on a 2-MP picture: our save
# beside the exiv2 command line setting the same maker-note bytes, our load
# beside exiftool reading them (1,000 shapes in TIFF, the largest layer
# under the Exif cap in JPEG and PNG), and what save and load add to the
# bare encode and decode.
#   run_layer_hyperfine.sh LAYER_TIMING WORK_DIR
set -euo pipefail
tool=$1 work=$2
mkdir -p "$work"
export QT_QPA_PLATFORM=offscreen
for case in "tif 1000" "jpg 285" "png 285"; do
    set -- $case
    suffix=$1 shapes=$2
    plain=$work/plain.$suffix ours=$work/ours.$suffix cli=$work/cli.$suffix
    "$tool" encode "$plain"
    "$tool" note "$plain" "$shapes" "$work/note.$suffix.cmd"
    cp "$plain" "$ours" && "$tool" save "$ours" "$shapes"
    cp "$plain" "$cli" && exiv2 -q -m "$work/note.$suffix.cmd" "$cli"
    cmp <(exiftool -b -MakerNotes "$ours") <(exiftool -b -MakerNotes "$cli") ||
        { echo "run_layer_hyperfine: the two notes differ ($suffix)" >&2; exit 1; }
    echo "== $suffix, $shapes shapes"
    # The program's own start (Qt) is timed alone, to be taken off.
    hyperfine -N -w 3 -r 20 --export-markdown "$work/write.$suffix.md" \
        --prepare "true" "$tool start $ours" \
        --prepare "cp $plain $ours" "$tool save $ours $shapes" \
        --prepare "cp $plain $cli" "exiv2 -q -m $work/note.$suffix.cmd $cli"
    hyperfine -N -w 3 -r 20 --export-markdown "$work/read.$suffix.md" \
        "$tool load $ours" "exiftool -b -MakerNotes $ours"
    hyperfine -N -w 2 -r 10 --export-markdown "$work/added.$suffix.md" \
        "$tool encode $work/e.$suffix" "$tool encode-save $work/e.$suffix $shapes" \
        "$tool decode $ours" "$tool decode-load $ours"
done
