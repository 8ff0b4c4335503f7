#!/usr/bin/python3
"""Writes FITS files with fits_sample_writer, checks each with fitsverify and
reads it back with astropy: one primary image and nothing else, the axes,
plane k holding sample k, and the values (40000 stays 40000).

usage: check_fits.py WRITER OUTDIR
"""
import os
import subprocess
import sys

import numpy
from astropy.io import fits

WIDTH, HEIGHT = 7, 5
SPECIAL = {8: 255, 16: 40000, 32: -12345, 64: -12345, -32: -12345, -64: -12345}


def expected(bitpix, planes):
    data = numpy.zeros((max(planes, 1), HEIGHT, WIDTH), dtype=numpy.float64)
    for k in range(planes):
        for y in range(HEIGHT):
            for x in range(WIDTH):
                value = x + 10 * y + 100 * k
                data[k, y, x] = value % 256 if bitpix == 8 else value
    data[0, 0, 0] = SPECIAL[bitpix]
    return data if planes >= 3 else data[0]


def check(path, bitpix, planes):
    problems = []
    verify = subprocess.run(["fitsverify", "-q", path], capture_output=True, text=True)
    if verify.returncode != 0 or not verify.stdout.startswith("verification OK"):
        problems.append("fitsverify: " + verify.stdout.strip() + verify.stderr.strip())
    with fits.open(path) as hdul:
        if len(hdul) != 1:
            problems.append(f"{len(hdul)} HDUs")
        header = hdul[0].header
        if header["BITPIX"] != bitpix:
            problems.append(f"BITPIX {header['BITPIX']}")
        want_axes = [WIDTH, HEIGHT] + ([planes] if planes >= 3 else [])
        axes = [header[f"NAXIS{i + 1}"] for i in range(header["NAXIS"])]
        if axes != want_axes:
            problems.append(f"axes {axes}")
        data = hdul[0].data
        if bitpix == 16 and data.dtype != numpy.uint16:
            problems.append(f"16-bit samples read as {data.dtype}")
        want = expected(bitpix, planes)
        if data.shape != want.shape or not numpy.array_equal(data.astype(numpy.float64), want):
            problems.append(f"values differ: first {data.flat[0]!r}, shape {data.shape}")
    return problems


def main():
    writer, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    subprocess.run([writer, out], check=True)
    failures = 0
    for planes in (1, 3, 4):
        for bitpix in (8, 16, 32, 64, -32, -64):
            path = os.path.join(out, f"b{bitpix}_p{planes}.fits")
            problems = check(path, bitpix, planes)
            print(("FAIL " if problems else "ok   ") + os.path.basename(path), *problems)
            failures += bool(problems)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
