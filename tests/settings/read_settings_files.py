"""Reads a settings INI file and a settings JSON file with Python's own readers
and prints both as one JSON object: {"ini": [[key, value], ...], "json": ...}."""
import configparser
import json
import sys

ini_path, json_path = sys.argv[1], sys.argv[2]

parser = configparser.ConfigParser(interpolation=None, delimiters=("=",))
parser.optionxform = str  # keys keep their case
with open(ini_path, encoding="utf-8") as f:
    # The settings file has no sections: every key is top-level.
    parser.read_string("[settings]\n" + f.read())
ini = [[k, v] for k, v in parser.items("settings")]

with open(json_path, encoding="utf-8") as f:
    document = json.load(f)
if not isinstance(document, dict) or not all(isinstance(v, str) for v in document.values()):
    sys.exit("JSON settings must be one object of strings")

print(json.dumps({"ini": ini, "json": [[k, v] for k, v in document.items()]}))
