#!/usr/bin/python3
"""Makes the image documents the shell's view tests open, from the simulated
cameras' scene (sim/usb/scenes/coffee.png, CC0), scaled to 160 x 120:

  photo.png         the picture as PNG
  photo.tif         the picture as an uncompressed RGB TIFF the toolkit reads
  jpeg_stream.tif   a TIFF whose only strip is a whole JPEG stream, as a
                    camera writes it (YCbCr 4:2:0), under tags that call it
                    RGB: the toolkit's TIFF reader refuses the sampling
  jpeg_stream.jpg   that JPEG stream alone

grey16.fits is b16_p1.fits of fits_sample_writer (tests/app/files): 7 x 5
unsigned 16-bit samples x + 10 y, with 40000 at (0, 0).

usage: make_documents.py SCENE OUTDIR
"""
import io
import os
import struct
import sys

from PIL import Image

W, H = 160, 120


def jpeg_strip_file(path, image):
    stream = io.BytesIO()
    image.save(stream, "JPEG", quality=95, subsampling=2)
    jpeg = stream.getvalue()
    with open(os.path.splitext(path)[0] + ".jpg", "wb") as f:
        f.write(jpeg)
    entries = [  # tag, type, count, value
        (256, 3, 1, W), (257, 3, 1, H), (258, 3, 3, None), (259, 3, 1, 7),
        (262, 3, 1, 2), (273, 4, 1, None), (277, 3, 1, 3), (278, 3, 1, H),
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
    scene, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    photo = Image.open(scene).convert("RGB").resize((W, H), Image.LANCZOS)
    photo.save(os.path.join(out, "photo.png"))
    photo.save(os.path.join(out, "photo.tif"), compression=None)
    jpeg_strip_file(os.path.join(out, "jpeg_stream.tif"), photo)


if __name__ == "__main__":
    main()
