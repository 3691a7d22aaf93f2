#!/usr/bin/env python3
"""kit_test.py: the gauge maker's kit, used as a gauge maker would.

    kit_test.py --build BUILD --prefix WINEPREFIX

Installs the kit with `make install PREFIX=` into a temporary folder,
starts a project there with the installed `panelhost new`, builds it with
nothing of our tree on its include path and runs its own tests (unit
tests, `check`, the scenario), then flies its scenario, previews its
panel and packs it through the installed launcher.  Also: what make
install and panelhost new refuse, a project configured without the
toolchain, and the launcher of our tree run from another folder.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
ARGS = None
NAME = "kitdial"


def run(command, cwd=None, env=None):
    # A Wine server of its own: the launcher ends its server when its
    # command is done, which must not be the one the other tests share.
    env = dict(env if env is not None else os.environ, WINEPREFIX=ARGS.prefix)
    return subprocess.run(command, cwd=cwd, env=env, capture_output=True, text=True)


def output(result):
    return "exit %d\n%s%s" % (result.returncode, result.stdout, result.stderr)


class KitTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="kit_test_")
        cls.kit = os.path.join(cls.tmp, "kit")
        installed = run(["make", "--no-print-directory", "-C", ROOT, "install", "BUILD=" + ARGS.build,
                         "PREFIX=" + cls.kit])
        if installed.returncode != 0:
            raise AssertionError("make install failed: " + output(installed))
        cls.panelhost = os.path.join(cls.kit, "bin", "panelhost")
        cls.project = os.path.join(cls.tmp, NAME)
        cls.new = run([cls.panelhost, "new", NAME], cwd=cls.tmp)
        # The project's own build, as its README gives it; the compile
        # commands show what is on its include path.
        env = dict(os.environ)
        env.pop("CMAKE_TOOLCHAIN_FILE", None)
        cls.configured = run(["cmake", "-B", "build", "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON"], cwd=cls.project, env=env)
        cls.built = run(["cmake", "--build", "build", "-j", "4"], cwd=cls.project, env=env)
        cls.tested = run(["ctest", "--test-dir", "build", "--output-on-failure"], cwd=cls.project, env=env)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def test_install_lays_out_the_kit_and_needs_a_prefix(self):
        for part in ("bin/panelhost.exe", "bin/panelhost", "include/gauge_frame/gauge_records.h",
                     "share/GaugeFrame/src/gauge_frame.cpp", "share/GaugeFrame/cmake/GaugeFrameConfig.cmake",
                     "share/GaugeFrame/cmake/i686-w64-mingw32.cmake", "share/GaugeFrame/scripts/wine-run",
                     "share/GaugeFrame/template/CMakeLists.txt"):
            self.assertTrue(os.path.isfile(os.path.join(self.kit, part)), part)
        self.assertTrue(os.access(self.panelhost, os.X_OK))
        # The installed scripts' own prefix is the kit's, not a build folder.
        with open(os.path.join(self.kit, "share/GaugeFrame/scripts/wine-run")) as f:
            self.assertIn("$here/../../../wineprefix", f.read())
        bare = run(["make", "--no-print-directory", "-C", ROOT, "install", "BUILD=" + ARGS.build, "PREFIX="])
        self.assertNotEqual(bare.returncode, 0)
        self.assertIn("make install PREFIX=DIR", bare.stdout + bare.stderr)

    def test_new_project_builds_against_the_kit_alone_and_passes_its_tests(self):
        self.assertEqual(self.new.returncode, 0, output(self.new))
        self.assertEqual(self.configured.returncode, 0, output(self.configured))
        self.assertEqual(self.built.returncode, 0, output(self.built))
        self.assertEqual(self.tested.returncode, 0, output(self.tested))
        self.assertIn("100% tests passed", self.tested.stdout)
        with open(os.path.join(self.project, "build", "compile_commands.json")) as f:
            commands = json.load(f)
        self.assertTrue(commands)
        for c in commands:
            self.assertNotIn(ROOT, c["command"], c["file"])

    def test_new_project_checks_clean_flies_previews_and_packs(self):
        self.assertEqual(self.built.returncode, 0, output(self.built))
        module = "build/%s.gau" % NAME
        checked = run([self.panelhost, "check", module], cwd=self.project)
        self.assertEqual(checked.returncode, 0, output(checked))
        self.assertIn("0 errors, 0 warnings", checked.stdout)
        self.assertNotIn("unknown-token", checked.stdout)
        flown = run([self.panelhost, "--module", module, "--out", "build/flown", "scenarios/demo.txt"],
                    cwd=self.project)
        self.assertEqual(flown.returncode, 0, output(flown))
        # The catalogue beside the module names the variable and the elements.
        self.assertIn("set airspeed = 120", flown.stdout)
        self.assertIn('speed_readout: text "222"', flown.stdout)
        # Relative paths come back as they were given, none in Wine's Z: form.
        self.assertIn("png build/flown/dial_knots.png", flown.stdout)
        self.assertNotIn("Z:", flown.stdout + flown.stderr)
        self.assertTrue(os.path.isfile(os.path.join(self.project, "build", "flown", "dial_kmh.png")))
        panel = run([self.panelhost, "panel", "build/panel/panel.cfg", "--gauges", "build", "--out", "build/seen"],
                    cwd=self.project)
        self.assertEqual(panel.returncode, 0, output(panel))
        self.assertIn("drawn", panel.stdout)
        zip_path = os.path.join(self.project, "build", "%s-1.0.0.zip" % NAME)
        packed = run([self.panelhost, "pack", "--version", "1.0.0", "--readme", "dist/README.TXT.in", "--out",
                      zip_path, module], cwd=self.project)
        self.assertEqual(packed.returncode, 0, output(packed))
        with zipfile.ZipFile(zip_path) as z:
            self.assertEqual(z.namelist(), ["Gauges/%s.gau" % NAME, "Gauges/%s.vars" % NAME,
                                            "Docs/%s/README.TXT" % NAME, "Docs/%s/SHA256SUMS" % NAME])
            readme = z.read("Docs/%s/README.TXT" % NAME).decode()
        self.assertIn("gauge12=%s!%s" % (NAME, NAME), readme)
        self.assertNotIn("@", readme)

    def test_new_refuses_a_folder_in_use_and_a_bad_name(self):
        used = os.path.join(self.tmp, "used")
        os.makedirs(used)
        with open(os.path.join(used, "mine.txt"), "w") as f:
            f.write("keep me\n")
        for args, says in ((["new", "other", "--dir", used], "is not empty"),
                           (["new", "9lives"], "cannot name a gauge"),
                           (["new", "../up"], "cannot name a gauge"),
                           (["new"], "name the gauge")):
            refused = run([self.panelhost] + args, cwd=self.tmp)
            self.assertEqual(refused.returncode, 2, output(refused))
            self.assertIn(says, refused.stderr)
        self.assertEqual(os.listdir(used), ["mine.txt"])
        self.assertFalse(os.path.exists(os.path.join(self.tmp, "9lives")))

    def test_a_project_without_the_toolchain_is_told_what_to_pass(self):
        bare = os.path.join(self.tmp, "bare")
        os.makedirs(bare)
        with open(os.path.join(bare, "CMakeLists.txt"), "w") as f:
            f.write("cmake_minimum_required(VERSION 3.20)\nproject(bare LANGUAGES C CXX)\n"
                    "find_package(GaugeFrame REQUIRED PATHS %s NO_DEFAULT_PATH)\n" % self.kit)
        env = {k: v for k, v in os.environ.items() if not k.startswith("CMAKE_")}
        configured = run(["cmake", "-S", bare, "-B", os.path.join(bare, "build")], env=env)
        self.assertNotEqual(configured.returncode, 0)
        toolchain = os.path.join(self.kit, "share", "GaugeFrame", "cmake", "i686-w64-mingw32.cmake")
        said = " ".join(configured.stderr.split())
        self.assertIn("-DCMAKE_TOOLCHAIN_FILE=" + toolchain, said)
        self.assertIn("set(CMAKE_TOOLCHAIN_FILE " + toolchain + ")", said)


class LauncherTest(unittest.TestCase):
    """scripts/panelhost of our tree, run from a folder outside it."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="launcher_test_")
        cls.launcher = os.path.join(ROOT, "scripts", "panelhost")
        shutil.copy(os.path.join(ARGS.build, "qorvand.gau"), cls.tmp)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def test_paths_are_passed_and_shown_as_given_and_the_status_comes_back(self):
        absolute = os.path.join(self.tmp, "qorvand.gau")
        cases = [
            # arguments                            status  shown in the output
            (["check", "qorvand.gau"],             0,      "qorvand.gau: 1 gauge checked"),
            (["check", absolute],                  0,      absolute + ": 1 gauge checked"),
            (["check", "missing.gau"],             2,      "missing.gau"),
            (["list", os.path.join(self.tmp, "nothing", "x.gau")], 2, os.path.join(self.tmp, "nothing", "x.gau")),
        ]
        with open(os.path.join(self.tmp, "values.txt"), "w") as f:
            f.write("module qorvand.gau\ninstall\ncsv values.csv update\nupdate\n")
        # Without --out a file is named with the folder it went to.
        cases.append((["values.txt"], 0, "csv values.csv (in %s)" % os.path.realpath(self.tmp)))
        for args, status, shown in cases:
            result = run([self.launcher] + args, cwd=self.tmp)
            self.assertEqual(result.returncode, status, "%s: %s" % (args, output(result)))
            self.assertIn(shown, result.stdout + result.stderr, args)
            self.assertNotIn("Z:", result.stdout + result.stderr, args)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--prefix", required=True, help="the Wine prefix of these tests (made when missing)")
    ARGS, rest = parser.parse_known_args()
    ARGS.build = os.path.abspath(ARGS.build)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
