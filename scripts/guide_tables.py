#!/usr/bin/env python3
"""guide_tables.py: puts the frame's own tables into docs/writing-a-gauge.md.

    guide_tables.py --build BUILD [--check]

Runs BUILD/docs/tables/frame_tables.exe (under Wine, through
scripts/wine-run), which prints each table between "<!-- table NAME -->"
and "<!-- end NAME -->", and replaces the same stretch of the guide with
it. With --check it writes nothing and fails when the guide differs (the
test `guide_tables` runs it so); `make reference` rewrites the guide.
"""
import argparse
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GUIDE = os.path.join(ROOT, "docs", "writing-a-gauge.md")
BLOCK = re.compile(r"<!-- table (\w+) -->\n.*?<!-- end \1 -->\n", re.S)


def frame_tables(build):
    tool = os.path.join(build, "docs", "tables", "frame_tables.exe")
    result = subprocess.run([os.path.join(ROOT, "scripts", "wine-run"), tool], capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit("guide_tables: %s failed (%d):\n%s" % (tool, result.returncode, result.stderr))
    text = result.stdout.replace("\r\n", "\n")
    return {m.group(1): m.group(0) for m in BLOCK.finditer(text)}


def filled(guide, tables):
    names = [m.group(1) for m in BLOCK.finditer(guide)]
    unknown = [n for n in names if n not in tables]
    if unknown:
        sys.exit("guide_tables: the guide has tables the frame does not print: %s" % ", ".join(unknown))
    missing = [n for n in tables if n not in names]
    if missing:
        sys.exit("guide_tables: the guide has no place for the tables %s" % ", ".join(missing))
    return BLOCK.sub(lambda m: tables[m.group(1)], guide)


def main():
    parser = argparse.ArgumentParser(description="puts the frame's tables into docs/writing-a-gauge.md")
    parser.add_argument("--build", required=True)
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    with open(GUIDE, encoding="utf-8") as f:
        guide = f.read()
    text = filled(guide, frame_tables(args.build))
    if args.check:
        if text != guide:
            sys.exit("guide_tables: the tables of docs/writing-a-gauge.md differ from the frame's; run make reference")
        print("guide_tables: docs/writing-a-gauge.md matches the frame's tables")
        return
    with open(GUIDE, "w", encoding="utf-8") as f:
        f.write(text)
    print("guide_tables: wrote %s" % GUIDE)


if __name__ == "__main__":
    main()
