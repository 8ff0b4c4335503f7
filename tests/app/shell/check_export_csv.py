#!/usr/bin/env python3
"""Reads the main window's CSV export (measure_export_sample) back with
Python's csv module.

    check_export_csv.py <measure_export_sample> <program folder> <work folder>

The header holds the thirteen translated column texts; every row has
thirteen fields; a name holding a comma and double quotes, a name holding a
line break and a text holding all three come back whole; the hidden shape is
left out.
"""
import csv
import os
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

HEADER_IDS = ["ids_type", "ids_name", "ids_text", "ids_sheet2", "ids_sheet7", "ids_sheet8",
              "ids_sheet3", "ids_perimeter", "ids_sheet4", "ids_sheet5", "ids_angle",
              "ids_sheet9", "ids_width"]


def english_texts(path):
    texts = {}
    for element in ElementTree.parse(path).iter("str"):
        texts.setdefault(element.get("id"), element.get("val"))
    return texts


def main():
    sample, program, folder = sys.argv[1:4]
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "table.csv")
    if os.path.exists(path):
        os.remove(path)
    subprocess.run([sample, program, path], check=True)
    texts = english_texts(os.path.join(program, "i18n", "en.xml"))

    with open(path, newline="", encoding="utf-8") as stream:
        lines = list(csv.reader(stream, strict=True))
    failures = []

    def expect(what, got, wanted):
        if got != wanted:
            failures.append(f"{what}: {got!r}, wanted {wanted!r}")

    expect("header", lines[0] if lines else None, [texts[i] for i in HEADER_IDS])
    rows = lines[1:]
    expect("row count", len(rows), 3)
    for number, row in enumerate(rows):
        expect(f"fields of row {number}", len(row), 13)
    if len(rows) == 3 and all(len(row) == 13 for row in rows):
        rect, point, note = rows
        # An 8 x 8 pixel rectangle: its corners, perimeter, area, length and width.
        expect("rectangle", rect, [texts["ids_rect"], 'Grain "A", left', "", "(60.00,45.00)",
                                   "(56.00,41.00)", "(64.00,49.00)", "", "32.00", "64.00",
                                   "8.00", "", "", "8.00"])
        expect("point name", point[1], "two\nlines")
        expect("point centre", point[3], "(30.00,40.00)")
        expect("note name", note[1], "T1")
        expect("note text", note[2], 'said "stop",\r\nthen left')
        expect("note centre", note[3], "(12.50,3.00)")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
