#!/usr/bin/python3
"""Makes the TIFF files the small reader's tests read: images drawn with PIL,
rewritten by tiffcp in both byte orders, both planar layouts, several strips,
JPEG compression and three directories, plus one file whose only strip is a
whole JPEG stream. The tests compute every expected sample from the same
formulas:

  rgb8   (x, y) channel c: (7x + 13y + 50c) mod 256
  gray8  (x, y): (3x + 5y) mod 256
  gray16 (x, y): (1000x + 37y) mod 65536
  gray32 (x, y): 100000x - 7y - 5000 (signed)

usage: tiff_fixtures.py OUTDIR
"""
import io
import os
import struct
import subprocess
import sys

from PIL import Image

W, H = 37, 23


def draw(mode, value):
    image = Image.new(mode, (W, H))
    image.putdata([value(x, y) for y in range(H) for x in range(W)])
    return image


def tiffcp(out, *args):
    subprocess.run(["tiffcp", *args], check=True, cwd=out)


def jpeg_strip_file(path, image):
    """A TIFF of one JPEG-compressed strip holding a complete JPEG stream."""
    stream = io.BytesIO()
    image.save(stream, "JPEG", quality=95, subsampling=0)
    jpeg = stream.getvalue()
    entries = [  # tag, type, count, value
        (256, 3, 1, W), (257, 3, 1, H), (258, 3, 3, None), (259, 3, 1, 7),
        (262, 3, 1, 6), (273, 4, 1, None), (277, 3, 1, 3), (278, 3, 1, H),
        (279, 4, 1, len(jpeg)), (284, 3, 1, 1),
    ]
    ifd_offset = 8
    ifd_size = 2 + 12 * len(entries) + 4
    bits_offset = ifd_offset + ifd_size
    strip_offset = bits_offset + 6
    out = bytearray(b"II" + struct.pack("<HI", 42, ifd_offset))
    out += struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        if tag == 258:
            value = bits_offset
        elif tag == 273:
            value = strip_offset
        if kind == 3 and count == 1:
            out += struct.pack("<HHIHH", tag, kind, count, value, 0)
        else:
            out += struct.pack("<HHII", tag, kind, count, value)
    out += struct.pack("<I", 0)
    out += struct.pack("<HHH", 8, 8, 8)
    out += jpeg
    with open(path, "wb") as f:
        f.write(out)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    rgb = Image.merge("RGB", [draw("L", lambda x, y, c=c: (7 * x + 13 * y + 50 * c) % 256)
                              for c in range(3)])
    rgb.save(os.path.join(out, "pil_rgb8.tif"))
    draw("L", lambda x, y: (3 * x + 5 * y) % 256).save(os.path.join(out, "pil_gray8.tif"))
    draw("I;16", lambda x, y: (1000 * x + 37 * y) % 65536).save(os.path.join(out, "pil_gray16.tif"))
    draw("I", lambda x, y: 100000 * x - 7 * y - 5000).save(os.path.join(out, "pil_gray32.tif"))

    for order in ("L", "B"):
        for planar in ("contig", "separate"):
            tiffcp(out, "-" + order, "-p", planar, "-c", "none", "-r", "5", "pil_rgb8.tif",
                   f"rgb8_{order}_{planar}.tif")
        for depth in ("8", "16", "32"):
            tiffcp(out, "-" + order, "-c", "none", "-r", "4", f"pil_gray{depth}.tif",
                   f"gray{depth}_{order}.tif")
    tiffcp(out, "-c", "jpeg:r:90", "pil_rgb8.tif", "rgb8_jpeg.tif")
    tiffcp(out, "-c", "none", "pil_rgb8.tif", "pil_gray16.tif", "pil_gray8.tif", "three.tif")
    jpeg_strip_file(os.path.join(out, "jpeg_stream.tif"), rgb)


if __name__ == "__main__":
    main()
