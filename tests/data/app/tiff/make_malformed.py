#!/usr/bin/python3
"""Writes the small damaged TIFF files beside this script. Each is a few
dozen bytes; the reader's tests expect an error text (and nothing worse) from
every one of them, and the reader's fuzzer starts from them.

usage: make_malformed.py [OUTDIR]
"""
import os
import struct
import sys


def entry(tag, kind, count, value, order="<"):
    if kind == 3 and count == 1:
        return struct.pack(order + "HHIHH", tag, kind, count, value, 0)
    return struct.pack(order + "HHII", tag, kind, count, value)


def tiff(entries, next_ifd=0, tail=b"", order="<", ifd_offset=8):
    """Header, one directory at ifd_offset, then `tail`."""
    mark = b"II" if order == "<" else b"MM"
    head = mark + struct.pack(order + "HI", 42, ifd_offset)
    head += b"\0" * (ifd_offset - len(head))
    ifd = struct.pack(order + "H", len(entries))
    ifd += b"".join(entry(*e, order=order) for e in entries)
    ifd += struct.pack(order + "I", next_ifd)
    return head + ifd + tail


def gray(width, height, strip_offsets, strip_counts, extra=()):
    return [(256, 3, 1, width), (257, 3, 1, height), (258, 3, 1, 8), (259, 3, 1, 1),
            (262, 3, 1, 1), (273, 4, 1, strip_offsets), (277, 3, 1, 1),
            (279, 4, 1, strip_counts), *extra]


def files():
    out = {}
    out["bad_magic.tif"] = b"II" + struct.pack("<HI", 43, 8)
    out["truncated_header.tif"] = b"II*"

    # Three strip offsets but two strip byte counts.
    ifd_size = 2 + 12 * 8 + 4
    arrays = 8 + ifd_size
    data = arrays + 20
    entries = gray(4, 3, 0, 0)
    entries[5] = (273, 4, 3, arrays)
    entries[7] = (279, 4, 2, arrays + 12)
    tail = struct.pack("<3I", data, data + 4, data + 8) + struct.pack("<2I", 4, 4) + bytes(range(12))
    out["strip_counts_differ.tif"] = tiff(entries, tail=tail)

    # A strip-offset count whose byte size wraps a 32-bit sum to a small number.
    entries = gray(4, 1, 0, 4)
    entries[5] = (273, 4, 0x40000001, 8)
    out["huge_count.tif"] = tiff(entries, tail=bytes(4))

    # Strip byte counts whose 32-bit sum wraps to 0x10.
    ifd_size = 2 + 12 * 9 + 4
    arrays = 8 + ifd_size
    entries = gray(4, 1, 0, 0, extra=[(284, 3, 1, 1)])
    entries[5] = (273, 4, 2, arrays)
    entries[6] = (277, 3, 1, 3)
    entries[7] = (279, 4, 2, arrays + 8)
    tail = struct.pack("<2I", arrays, arrays) + struct.pack("<2I", 0xFFFFFFF8, 0x18)
    out["strip_sum_wraps.tif"] = tiff(entries, tail=tail)

    # An image description claiming 0xFFFFFFFF characters.
    out["description_huge.tif"] = tiff(gray(2, 1, 8, 2, extra=[(270, 2, 0xFFFFFFFF, 8)]))

    # A directory whose next-directory offset is its own, and two that point at each other.
    out["cycle_self.tif"] = tiff(gray(2, 1, 8, 2), next_ifd=8)
    first = tiff(gray(2, 1, 8, 2), next_ifd=0)
    second_offset = len(first)
    two = tiff(gray(2, 1, 8, 2), next_ifd=second_offset)
    two += struct.pack("<H", 0) + struct.pack("<I", 8)  # an empty directory leading back
    out["cycle_two.tif"] = two

    # Two interleaved RGB pixels in a strip of 300 bytes.
    ifd_size = 2 + 12 * 9 + 4
    strip = 8 + ifd_size
    entries = gray(2, 1, strip, 300, extra=[(284, 3, 1, 1)])
    entries[6] = (277, 3, 1, 3)
    out["interleaved_overrun.tif"] = tiff(entries, tail=bytes(range(256)) + bytes(44))

    # A directory of 500 entries in a file of a few dozen bytes.
    out["ifd_past_end.tif"] = b"II" + struct.pack("<HIH", 42, 8, 500) + entry(256, 3, 1, 4) * 2

    # A next-directory offset on the file's last byte.
    body = tiff(gray(2, 1, 8, 2), next_ifd=0)
    out["next_past_end.tif"] = tiff(gray(2, 1, 8, 2), next_ifd=len(body) + 1) + b"\0\0"
    return out


def main():
    outdir = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for name, content in files().items():
        with open(os.path.join(outdir, name), "wb") as f:
            f.write(content)


if __name__ == "__main__":
    main()
