#!/usr/bin/env python3
"""lint_layers_test.py: scripts/lint_layers.py over small trees, one
fault planted in each, and the line it must print for it."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lint_layers.py")

TABLE = """# the layer table
host_layer(base)
host_layer(render   TARGET panel_render USES base)
host_layer(loader   USES base render)   # a comment after a row
host_layer(pack)
host_layer(bench    TARGET gauge_bench USES loader)
"""

# A tree whose includes, arrows and READMEs all match the table.
CLEAN = {
    "panel_host/CMakeLists.txt": TABLE,
    "panel_host/base/text.h": '#include <string>\n',
    "panel_host/base/README.md": "# base\n\nUses: nothing of the host.\n",
    "panel_host/render/draw.h": '#include "base/text.h"\n#include "gauge_records.h"\n',
    "panel_host/render/README.md": "# render\n\nUses: `base/` (errors).\n",
    "panel_host/loader/read.cpp": ('/* how to use it:\n**     #include "bench/x.h"\n*/\n'
                                   '#include "loader/read.h"\n#include "render/draw.h"\n'
                                   '#include "base/text.h"\n#include <stb/stb_image.h>\n'),
    "panel_host/loader/read.h": "",
    "panel_host/loader/README.md": "# loader\n\nUses: `base/`, `render/`.\n",
    "panel_host/pack/zip.h": "",
    "panel_host/pack/README.md": "# pack\n\nUses: nothing of the host.\n",
    "bench/bench.cpp": '#include "loader/read.h"\n  #  include "render/draw.h"\n',
}

# name: (files changed, None deletes; lines the checker must print)
CASES = {
    "include against an arrow": (
        {"panel_host/base/text.h": '#include <string>\n#include "loader/read.h"\n'},
        ['panel_host/base/text.h:2: #include "loader/read.h" goes against the layer table: '
         "base uses nothing of the host (panel_host/CMakeLists.txt:2)"]),
    "bench includes a folder its row does not reach": (
        {"bench/bench.cpp": '#include "loader/read.h"\n#include "pack/zip.h"\n'},
        ['bench/bench.cpp:2: #include "pack/zip.h" goes against the layer table: '
         "bench uses loader (panel_host/CMakeLists.txt:6)"]),
    "include that steps out of its folder": (
        {"panel_host/render/draw.h": '#include "base/text.h"\n#include "../loader/read.h"\n'},
        ['panel_host/render/draw.h:2: #include "../loader/read.h" steps out of its folder']),
    "arrow that no include follows": (
        {"panel_host/loader/read.cpp": '#include "base/text.h"\n'},
        ["panel_host/CMakeLists.txt:4: loader uses render, but no include of panel_host/loader/ names render/"]),
    "arrow to a row below": (
        {"panel_host/CMakeLists.txt": TABLE.replace("host_layer(base)", "host_layer(base USES loader)")},
        ["panel_host/CMakeLists.txt:2: base uses loader, which comes below it"]),
    "arrow to a folder without a row": (
        {"panel_host/CMakeLists.txt": TABLE.replace("USES loader)", "USES loader listing)")},
        ["panel_host/CMakeLists.txt:6: bench uses listing, which has no row"]),
    "folder without a row": (
        {"panel_host/extra/thing.h": ""},
        ["panel_host/extra/: the folder has no row in the layer table"]),
    "README naming other folders": (
        {"panel_host/loader/README.md": "# loader\n\nIt reads modules.\nUses: `base/` only.\n"},
        ["panel_host/loader/README.md:4: says loader uses base; its row says `base/`, `render/`"]),
    "folder without a README": (
        {"panel_host/pack/README.md": None},
        ["panel_host/pack/README.md: missing"]),
    "README without a Uses line": (
        {"panel_host/render/README.md": "# render\n\nIt uses `base/`.\n"},
        ['panel_host/render/README.md: no line "Uses: ..."']),
}


def run_checker(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            if text is None:
                continue
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)
        done = subprocess.run([sys.executable, CHECKER, "--root", root], capture_output=True, text=True)
        return done.returncode, done.stdout.splitlines()


class LintLayers(unittest.TestCase):
    def test_a_tree_that_matches_its_table_passes(self):
        self.assertEqual(run_checker(CLEAN), (0, []))

    def test_each_planted_fault_fails_naming_where(self):
        for name, (changes, wanted) in CASES.items():
            with self.subTest(name):
                status, lines = run_checker({**CLEAN, **changes})
                self.assertEqual(status, 1)
                for want in wanted:
                    self.assertTrue(any(line.startswith(want) for line in lines), f"no line {want!r} in {lines}")
                self.assertEqual(len(lines), len(wanted), lines)


if __name__ == "__main__":
    unittest.main()
