#!/usr/bin/env python3
"""Reads the CSV export of measure_csv_sample back with Python's csv module.

    check_csv.py <measure_csv_sample> <en.xml> <work folder>

Every line has the header's thirteen fields; names and texts holding commas,
double quotes and line breaks come back exactly; the hidden shape is left out.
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
    writer, english, folder = sys.argv[1:4]
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "measurements.csv")
    subprocess.run([writer, english, path], check=True)
    texts = english_texts(english)

    with open(path, newline="", encoding="utf-8") as stream:
        lines = list(csv.reader(stream, strict=True))
    failures = []

    def expect(what, got, wanted):
        if got != wanted:
            failures.append(f"{what}: {got!r}, wanted {wanted!r}")

    expect("header", lines[0], [texts[i] for i in HEADER_IDS])
    rows = lines[1:]
    expect("row count", len(rows), 4)
    for number, row in enumerate(rows):
        expect(f"fields of row {number}", len(row), 13)
    if len(rows) == 4 and all(len(row) == 13 for row in rows):
        rect, circle, point, note = rows
        expect("rectangle", rect, [texts["ids_rect"], 'Grain "A", left', "", "(60.00,45.00)",
                                   "(10.00,20.00)", "(110.00,70.00)", "", "300.00", "5000.00",
                                   "100.00", "", "", "50.00"])
        expect("circle name", circle[1], "C1")
        expect("circle diameter", circle[6], "10.00")
        expect("circle centre", circle[3], "(3.00,4.00)")
        expect("point name", point[1], "two\nlines")
        expect("point centre", point[3], "(30.00,40.00)")
        expect("point measures", point[6:], [""] * 7)
        expect("note text", note[2], 'said "stop",\r\nthen left')
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
