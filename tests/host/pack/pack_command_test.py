#!/usr/bin/env python3
"""pack_command_test.py: panelhost pack on the built modules and on a
module the checker finds errors in.

    pack_command_test.py --build BUILD --faulty MODULE.gau

The zip as unzip tools read it (names, checksums, dates from
SOURCE_DATE_EPOCH, the same bytes from files of other dates), a module's
catalogue beside it shipped, and what pack refuses: a module with errors
(exit 1), bad arguments and a misspelt README field (exit 2), each with
nothing written.
"""
import argparse
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
ARGS = None


class PackCommandTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="pack_test_")
        shutil.copy(os.path.join(ARGS.build, "qorvand.gau"), cls.tmp)
        shutil.copy(ARGS.faulty, os.path.join(cls.tmp, "check_tree_faults.gau"))
        with open(os.path.join(cls.tmp, "readme.in"), "w") as f:
            f.write("MY GAUGE @VERSION@\n\n@FILES@\n\nThe texts are in @DOCS@.\n")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def pack(self, *args, epoch="1700000001"):
        env = dict(os.environ, SOURCE_DATE_EPOCH=epoch)
        return subprocess.run([os.path.join(ROOT, "scripts", "wine-run"), os.path.join(ARGS.build, "panelhost.exe"),
                               "pack"] + list(args), cwd=self.tmp, env=env, capture_output=True, text=True)

    def test_zip_holds_the_module_its_catalogue_and_texts_dated_from_the_epoch(self):
        with open(os.path.join(self.tmp, "qorvand.vars"), "w") as f:
            f.write("var 0x88 torque_1 double - the torque\n")
        try:
            done = self.pack("--version", "3.2.1", "--readme", "readme.in", "qorvand.gau")
        finally:
            os.remove(os.path.join(self.tmp, "qorvand.vars"))
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        zip_path = os.path.join(self.tmp, "qorvand-3.2.1.zip")
        self.assertIn("pack: wrote qorvand-3.2.1.zip", done.stdout)
        with zipfile.ZipFile(zip_path) as z:
            self.assertIsNone(z.testzip())
            self.assertEqual(z.namelist(), ["Gauges/qorvand.gau", "Gauges/qorvand.vars", "Docs/qorvand/README.TXT",
                                            "Docs/qorvand/SHA256SUMS"])
            self.assertEqual({i.date_time for i in z.infolist()}, {(2023, 11, 14, 22, 13, 20)})
            files = {n: z.read(n) for n in z.namelist()}
        with open(os.path.join(ARGS.build, "qorvand.gau"), "rb") as f:
            self.assertEqual(files["Gauges/qorvand.gau"], f.read())
        readme = files["Docs/qorvand/README.TXT"].decode()
        self.assertTrue(readme.startswith("MY GAUGE 3.2.1\r\n"))
        self.assertIn("  Gauges\\qorvand.vars\r\n", readme)
        self.assertIn("The texts are in Docs\\qorvand.\r\n", readme)
        sums = files["Docs/qorvand/SHA256SUMS"].decode().splitlines()
        self.assertEqual(len(sums), 3)
        for line in sums:
            digest, name = line.split("  ")
            self.assertEqual(digest, hashlib.sha256(files[name]).hexdigest(), name)

    def test_the_same_inputs_give_the_same_bytes(self):
        zips = []
        for k in range(2):
            later = time.time() + 3600 * k
            os.utime(os.path.join(self.tmp, "qorvand.gau"), (later, later))
            out = "copy%d/same.zip" % k
            done = self.pack("--version", "1", "--readme", "readme.in", "--out", out, "qorvand.gau")
            self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
            with open(os.path.join(self.tmp, out), "rb") as f:
                zips.append(f.read())
        self.assertEqual(zips[0], zips[1])

    def test_refusals_write_nothing(self):
        with open(os.path.join(self.tmp, "typo.in"), "w") as f:
            f.write("VERSION @VERSON@\n")
        cases = [
            # arguments                                                          status  said
            (["--version", "1", "--readme", "readme.in", "check_tree_faults.gau"], 1, "has errors"),
            (["--version", "1", "--readme", "typo.in", "qorvand.gau"],            2, "@VERSON@"),
            (["--readme", "readme.in", "qorvand.gau"],                            2, "--version is needed"),
            (["--version", "1/../2", "--readme", "readme.in", "qorvand.gau"],     2, "--version takes"),
            (["--version", "1", "qorvand.gau"],                                   2, "--readme is needed"),
            (["--version", "1", "--readme", "readme.in"],                         2, "which modules?"),
            (["--version", "1", "--readme", "readme.in", "readme.in"],            2, "a module is a .gau file"),
            (["--version", "1", "--readme", "readme.in", "qorvand.gau", "./qorvand.gau"], 2, "two modules named"),
            (["--version", "1", "--readme", "none.in", "qorvand.gau"],            2, "cannot read the README"),
            (["--version", "1", "--readme", "readme.in", "--level", "9", "qorvand.gau"], 2, "unknown option"),
            (["--version", "1", "--readme", "readme.in", "--out", "NUL.zip", "qorvand.gau"], 2, "Windows device"),
        ]
        before = sorted(os.listdir(self.tmp))
        for args, status, said in cases:
            done = self.pack(*args)
            self.assertEqual(done.returncode, status, "%s: %s" % (args, done.stdout + done.stderr))
            self.assertIn(said, done.stderr, args)
            self.assertEqual(sorted(os.listdir(self.tmp)), before, args)
        bad_epoch = self.pack("--version", "1", "--readme", "readme.in", "qorvand.gau", epoch="yesterday")
        self.assertEqual(bad_epoch.returncode, 2)
        self.assertIn("SOURCE_DATE_EPOCH", bad_epoch.stderr)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--faulty", required=True, help="a module with errors the checker finds")
    ARGS, rest = parser.parse_known_args()
    ARGS.build = os.path.abspath(ARGS.build)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
