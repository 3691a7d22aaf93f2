#!/usr/bin/env python3
"""frame_module_test.py: the frame's module of two gauges (two_gauges/) as
a gauge maker uses it: `list` shows both gauges, `check` passes it (its
icon root is worth a warning, not an error), and `panel` previews both on
one panel window.

    frame_module_test.py --build BUILD --module FILE.gau
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
ARGS = None


def panelhost(*args, cwd=None):
    run = subprocess.run([os.path.join(ROOT, "scripts", "wine-run"), os.path.join(ARGS.build, "panelhost.exe"), *args],
                         capture_output=True, text=True, cwd=cwd)
    return run.returncode, run.stdout.replace("\r\n", "\n") + run.stderr.replace("\r\n", "\n")


class FrameModuleTest(unittest.TestCase):
    def test_list_shows_both_gauges_in_linkage_order(self):
        status, out = panelhost("list", ARGS.module)
        self.assertEqual(status, 0, out)
        self.assertRegex(out, r'gauge 1 of 2: "frame\.dial"')
        self.assertRegex(out, r'gauge 2 of 2: "frame\.lamp"')
        self.assertRegex(out, r"\n    1   -      -     icon ", "the lamp's root is an icon")

    def test_check_passes_both_gauges_and_warns_of_the_icon_root(self):
        status, out = panelhost("check", ARGS.module)
        self.assertEqual(status, 0, out)
        self.assertIn("2 gauges checked (frame.dial, frame.lamp): 0 errors, 1 warning", out)
        self.assertRegex(out, r"warning root-kind: gauge frame\.lamp, element 1 \(icon\)")

    def test_panel_previews_both_gauges_of_the_module(self):
        work = tempfile.mkdtemp(prefix="frame_panel_")
        try:
            with open(os.path.join(work, "panel.cfg"), "w") as f:
                f.write("[Window00]\nsize_mm=80,40\n"
                        "gauge00=frame_two_gauges!frame.dial, 4, 4, 48, 24\n"
                        "gauge01=frame_two_gauges!frame.lamp, 56, 4, 16, 8\n")
            status, out = panelhost("panel", "panel.cfg", "--gauges", os.path.dirname(ARGS.module), "--out", "out",
                                    cwd=work)
            self.assertEqual(status, 0, out)
            self.assertRegex(out, r"gauge00 frame_two_gauges!frame\.dial at 4,4 48x24 px .*: drawn")
            self.assertRegex(out, r"gauge01 frame_two_gauges!frame\.lamp at 56,4 16x8 px .*: drawn")
            self.assertTrue(os.path.isfile(os.path.join(work, "out", "panel_window00.png")))
        finally:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--module", required=True)
    ARGS, rest = parser.parse_known_args()
    ARGS.build = os.path.abspath(ARGS.build)
    ARGS.module = os.path.abspath(ARGS.module)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
