#!/usr/bin/env python3
"""demo_account_test.py: what `make demo` prints (scripts/demo.sh): one
line per scenario saying what it wrote, and at the end which failed and
why, with exit status 1; the whole traces in the logs, an index page
whose wide pictures are marked to show at full size and whose text sets
the scenarios' `code` as code, with no backtick left.

    demo_account_test.py --build BUILD

Runs demo.sh in a temporary folder on two scenarios of its own, one that
writes a CSV file and a wide strip, one whose module does not exist.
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

GOOD = """# Writes a CSV file and a strip wider than a column (`csv`, `strip`).
module qorvand.gau
csv good.csv update target_readout.text
install
strip wide.png 4 1 scale 2
update 4
"""
MISSING = """module no_such_module.gau
update
"""


class DemoAccountTest(unittest.TestCase):
    def test_account_names_what_each_scenario_wrote_and_why_one_failed(self):
        work = tempfile.mkdtemp(prefix="demo_test_")
        try:
            build = os.path.join(work, "build")
            os.makedirs(os.path.join(work, "scenarios"))
            os.makedirs(build)
            for name in ("panelhost.exe", "qorvand.gau", "qorvand.vars"):
                shutil.copy(os.path.join(ARGS.build, name), build)
            for name, text in (("good_demo.txt", GOOD), ("missing_demo.txt", MISSING)):
                with open(os.path.join(work, "scenarios", name), "w") as f:
                    f.write(text)
            run = subprocess.run(["sh", os.path.join(ROOT, "scripts", "demo.sh"), "build"], cwd=work,
                                 capture_output=True, text=True)
            lines = run.stdout.splitlines()
            self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
            self.assertIn("scenarios/good_demo.txt: ok, wrote good.csv, 1 picture (PNG)", lines)
            self.assertIn("scenarios/missing_demo.txt: FAILED (trace in build/demo/logs/missing_demo.log)", lines)
            self.assertIn("demo: 2 scenarios ran, 1 failed:", lines)
            reason = [l for l in lines if l.startswith("  scenarios/missing_demo.txt: ")]
            self.assertEqual(len(reason), 1, run.stdout)
            self.assertIn("no_such_module.gau", reason[0])
            self.assertLess(len(lines), 10, "the account is short: " + run.stdout)
            with open(os.path.join(build, "demo", "logs", "good_demo.log")) as f:
                self.assertIn("target_readout", f.read())
            with open(os.path.join(build, "demo", "index.html")) as f:
                index = f.read()
            self.assertIn('<figure class="wide"><a href="wide.png">', index)
            self.assertIn("(<code>csv</code>, <code>strip</code>)", index)
            text = re.sub(r"<[^>]*>", "", index)
            self.assertNotIn("`", text, "the page's text shows no Markdown backticks")
        finally:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    ARGS, rest = parser.parse_known_args()
    ARGS.build = os.path.abspath(ARGS.build)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
