#!/usr/bin/env python3
"""Reads the measurement layer of the sample files back through exiftool and
the exiv2 command line, and decodes it on its own (struct, hashlib): both
tools give the same bytes, whose GUIDs, digest, sizes and fields are those
of the format, and the files decode to the pixels they had before.
Usage: check_layer.py WRITER DIR"""
import hashlib
import os
import struct
import subprocess
import sys

MAKER_GUID = bytes.fromhex("0D78F9549A0AC04988881FE8E570874A")
LAYER_GUID = bytes.fromhex("E102A12ECF6BAE4F90A77208805EADE6")
# type -> (record kind, type byte, record size or None when it varies)
RECORDS = {0: (3, 3, 225), 1: (3, 5, 225), 2: (6, 3, None), 3: (3, 2, 225), 4: (3, 2, 225),
           5: (3, 2, 225), 6: (3, 2, 225), 7: (0, 1, 201), 8: (1, 8, 221), 9: (1, 8, 230),
           10: (8, 4, 297), 11: (8, 4, 297), 12: (8, 4, 297), 13: (8, 4, 297),
           14: (10, 7, 269), 15: (10, 7, 269), 16: (10, 7, 269), 17: (16, 2, None),
           18: (12, 7, 269), 19: (13, 4, 269), 20: (13, 4, 269), 21: (11, 2, 269),
           22: (7, 0, None), 23: (15, 0, 229)}


def fail(message):
    print("check_layer: " + message, file=sys.stderr)
    sys.exit(1)


def by_exiftool(path):
    return subprocess.run(["exiftool", "-b", "-MakerNotes", path], check=True,
                          capture_output=True).stdout


def by_exiv2(path):
    text = subprocess.run(["exiv2", "-q", "-K", "Exif.Photo.MakerNote", "-Pv", path],
                          check=True, capture_output=True, text=True).stdout
    return bytes(int(v) for v in text.split())


def check_layer(note, expected, name):
    if note[:16] != MAKER_GUID:
        fail(name + ": the maker note's GUID")
    block = note[16:]
    if block[:16] != LAYER_GUID:
        fail(name + ": the layer GUID")
    (total,) = struct.unpack_from("<i", block, 32)
    if total != len(block):
        fail("%s: length field %d, block %d" % (name, total, len(block)))
    if hashlib.md5(block[32:]).digest() != block[16:32]:
        fail(name + ": the digest")
    one, minus, zero, resolution, count, one2 = struct.unpack_from("<iiidii", block, 36)
    if (one, minus, zero, one2) != (1, -1, 0, 1) or block[64:192] != bytes(128):
        fail(name + ": the body's fixed words")
    if resolution != 2000000.0 or count != len(expected):
        fail("%s: resolution %r, count %d" % (name, resolution, count))
    at = 192
    for line in expected:
        fields = line.split(" ", 5)
        shape_type, x, y, width, colour = (int(v) for v in fields[:5])
        text = fields[5]
        size, kind, x1, y1 = struct.unpack_from("<iiii", block, at)
        pen_width, _, colour_word = struct.unpack_from("<iiI", block, at + 32)
        type_byte = block[at + 60]
        want_kind, want_byte, want_size = RECORDS[shape_type]
        if text != "-":
            want_size = 303 + 2 * len(text)
            (m,) = struct.unpack_from("<i", block, at + 197 + 100)
            units = block[at + 197 + 104:at + 197 + 104 + 2 * m].decode("utf-16-le")
            if m != len(text) + 1 or units != text + "\0":
                fail("%s: text record %r" % (name, units))
        if want_size is None:
            (n,) = struct.unpack_from("<i", block, at + 197)
            want_size = 201 + 8 * n
        if (size, kind, type_byte) != (want_size, want_kind, want_byte):
            fail("%s: type %d record %r" % (name, shape_type, (size, kind, type_byte)))
        if (x1, y1, pen_width, colour_word) != (x, y, width, colour):
            fail("%s: type %d fields %r" % (name, shape_type, (x1, y1, pen_width, colour_word)))
        at += size
    if at != len(block):
        fail("%s: %d bytes after the records" % (name, len(block) - at))


def same_pixels(path, plain):
    def pixels(p):
        return subprocess.run(["convert", p, "-depth", "8", "rgb:-"], check=True,
                              capture_output=True).stdout
    return pixels(path) == pixels(plain)


def main():
    writer, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    subprocess.run([writer, work], check=True)
    with open(os.path.join(work, "expected.txt"), encoding="utf-8") as f:
        expected = f.read().splitlines()
    for suffix in ("jpg", "png", "tif"):
        path = os.path.join(work, "slide." + suffix)
        a, b = by_exiftool(path), by_exiv2(path)
        if a != b:
            fail("%s: exiftool and exiv2 read different bytes (%d, %d)" % (suffix, len(a), len(b)))
        check_layer(a, expected, suffix)
        if not same_pixels(path, path + ".plain.png"):
            fail(suffix + ": the pixels changed")
    print("check_layer: %d shapes in jpg, png and tif read alike" % len(expected))


if __name__ == "__main__":
    main()
