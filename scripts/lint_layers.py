#!/usr/bin/env python3
"""lint_layers.py [--root DIR]: the includes of the host against its layer table.

The table is the host_layer rows of panel_host/CMakeLists.txt, one per
folder (those of panel_host/, and bench/ at the top):

    host_layer(FOLDER [TARGET target] [USES folder...])

A folder may include its own headers and those of every folder its row
reaches along the arrows.  This prints one line, FILE:LINE: why, for each
  - #include "FOLDER/..." that the including folder's row does not reach,
    and each #include "../...", which would hide the folder it reaches;
  - arrow that no include of its folder follows (the picture would claim
    a use that is not there);
  - row that uses a folder without a row, or one below it in the table
    (each arrow points to a row above, so they cannot form a cycle);
  - folder of panel_host/ without a row;
  - folder of panel_host/ without a README.md, or whose README's "Uses:"
    line names other folders than the row, or that has none;
and exits 1 if there was any, else 0.
"""
import argparse
import os
import re
import sys

TABLE = "panel_host/CMakeLists.txt"
ROW = re.compile(r"^host_layer\(([^)]*)\)", re.M)
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCES = (".h", ".cpp")


class Row:
    def __init__(self, folder, uses, line):
        self.folder, self.uses, self.line = folder, uses, line


def read_table(root, problems):
    """The rows in their order, as {folder: Row} (dicts keep it)."""
    text = open(os.path.join(root, TABLE), encoding="utf-8").read()
    rows = {}
    for match in ROW.finditer(text):
        line = text.count("\n", 0, match.start()) + 1
        words = match.group(1).split()
        folder, rest = words[0], words[1:]
        uses = rest[rest.index("USES") + 1:] if "USES" in rest else []
        if folder in rows:
            problems.append(f"{TABLE}:{line}: {folder} has a second row")
        for used in uses:
            if used not in rows:
                where = "has no row" if not re.search(rf"^host_layer\({used}\b", text, re.M) else "comes below it"
                problems.append(f"{TABLE}:{line}: {folder} uses {used}, which {where}: "
                                "each arrow points to a row above")
        rows[folder] = Row(folder, [u for u in uses if u in rows], line)
    if not rows:
        problems.append(f"{TABLE}: no host_layer rows")
    return rows


def folder_dir(root, folder):
    """panel_host/FOLDER, else FOLDER at the root (bench/)."""
    inside = os.path.join("panel_host", folder)
    return inside if os.path.isdir(os.path.join(root, inside)) else folder


def reach(rows, folder):
    seen, todo = set(), list(rows[folder].uses)
    while todo:
        used = todo.pop()
        if used not in seen:
            seen.add(used)
            todo.extend(rows[used].uses)
    return seen


def sources(root, directory):
    for base, _, files in os.walk(os.path.join(root, directory)):
        for name in sorted(files):
            if name.endswith(SOURCES):
                path = os.path.join(base, name)
                yield os.path.relpath(path, root).replace(os.sep, "/"), path


def check_includes(root, rows, problems):
    host_folders = set(rows) | {d for d in os.listdir(os.path.join(root, "panel_host"))
                                if os.path.isdir(os.path.join(root, "panel_host", d))}
    for folder, row in rows.items():
        allowed = reach(rows, folder) | {folder}
        followed = set()
        for shown, path in sources(root, folder_dir(root, folder)):
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, text in enumerate(f, 1):
                    m = INCLUDE.match(text)
                    if not m:
                        continue
                    target = m.group(1)
                    if target.startswith("../"):
                        problems.append(f'{shown}:{number}: #include "{target}" steps out of its folder: '
                                        'name the folder ("FOLDER/file.h")')
                        continue
                    used = target.split("/")[0] if "/" in target else None
                    if used not in host_folders:
                        continue
                    followed.add(used)
                    if used not in allowed:
                        uses = ", ".join(row.uses) or "nothing of the host"
                        problems.append(f'{shown}:{number}: #include "{target}" goes against the layer table: '
                                        f"{folder} uses {uses} ({TABLE}:{row.line})")
        for used in row.uses:
            if used not in followed:
                problems.append(f"{TABLE}:{row.line}: {folder} uses {used}, but no include of "
                                f"{folder_dir(root, folder)}/ names {used}/: drop the arrow")


def check_rows_cover_folders(root, rows, problems):
    for d in sorted(os.listdir(os.path.join(root, "panel_host"))):
        if os.path.isdir(os.path.join(root, "panel_host", d)) and d not in rows:
            problems.append(f"panel_host/{d}/: the folder has no row in the layer table ({TABLE})")


def check_readmes(root, rows, problems):
    for folder, row in rows.items():
        if not os.path.isdir(os.path.join(root, "panel_host", folder)):
            continue
        readme = f"panel_host/{folder}/README.md"
        if not os.path.isfile(os.path.join(root, readme)):
            problems.append(f"{readme}: missing: each folder of panel_host/ says what it holds and uses")
            continue
        lines = open(os.path.join(root, readme), encoding="utf-8").read().split("\n")
        said = [(n, t) for n, t in enumerate(lines, 1) if t.startswith("Uses:")]
        if not said:
            problems.append(f"{readme}: no line \"Uses: ...\" naming the folders of its row "
                            f"({TABLE}:{row.line})")
            continue
        number, text = said[0]
        named = re.findall(r"`([a-z_]+)/`", text)
        if sorted(named) != sorted(row.uses):
            want = ", ".join(f"`{u}/`" for u in row.uses) or "nothing of the host"
            problems.append(f"{readme}:{number}: says {folder} uses {', '.join(named) or 'nothing'}; "
                            f"its row says {want} ({TABLE}:{row.line})")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    root = parser.parse_args().root
    problems = []
    rows = read_table(root, problems)
    check_rows_cover_folders(root, rows, problems)
    check_includes(root, rows, problems)
    check_readmes(root, rows, problems)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
