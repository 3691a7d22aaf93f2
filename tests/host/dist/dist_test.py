#!/usr/bin/env python3
"""dist_test.py: the zips of make dist, unpacked and checked as their users
would find them.

    dist_test.py --build BUILD --version X.Y.Z

Writes the zips with scripts/dist.py into a temporary folder, twice (the
second time from copies of the built files with other dates), and checks:
the same bytes both times; the gauge zip's entries, that its modules are
the built ones, its checksums, its README.TXT (plain text, CRLF, the
version, the worked example of README.md); the bench zip's entries, that
panelhost.exe imports only system DLLs, and that, unpacked into a folder
outside the build and with no GAUGE_BUILD_DIR, it lists and checks a gauge and runs a
scenario under Wine.
"""
import argparse
import hashlib
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
ARGS = None

# DLLs every Windows from 95 on has: a program needing only these runs
# without anything installed beside it.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "msvcrt.dll", "advapi32.dll", "shell32.dll", "comdlg32.dll",
               "comctl32.dll"}


def sha256(data):
    return hashlib.sha256(data).hexdigest()


def read(path):
    with open(path, "rb") as f:
        return f.read()


def make_dist(build, out):
    subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "dist.py"), "--build", build, "--version",
                    ARGS.version, "--out", out], check=True, capture_output=True)


def pe_imported_dlls(image):
    """The DLL names of a PE image's import directory."""
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    sections = struct.unpack_from("<H", image, pe + 6)[0]
    optional_size = struct.unpack_from("<H", image, pe + 20)[0]
    optional = pe + 24
    import_rva = struct.unpack_from("<I", image, optional + 96 + 8)[0]
    table = optional + optional_size
    spans = [struct.unpack_from("<IIII", image, table + 40 * k + 8) for k in range(sections)]

    def offset(rva):
        for vsize, vaddr, rawsize, rawptr in spans:
            if vaddr <= rva < vaddr + max(vsize, rawsize):
                return rva - vaddr + rawptr
        raise ValueError("RVA %#x in no section" % rva)

    names, at = [], offset(import_rva)
    while True:
        name_rva = struct.unpack_from("<I", image, at + 12)[0]
        if name_rva == 0:
            return names
        start = offset(name_rva)
        names.append(image[start:image.index(b"\0", start)].decode("ascii"))
        at += 20


class DistTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="dist_test_")
        cls.first = os.path.join(cls.tmp, "first")
        make_dist(ARGS.build, cls.first)
        # The second build: the same files, dated an hour later.
        copies = os.path.join(cls.tmp, "build_copy")
        os.makedirs(copies)
        later = time.time() + 3600
        for name in ("qorvand.gau", "velkaro.gau", "qorvand.vars", "velkaro.vars", "panelhost.exe"):
            shutil.copy(os.path.join(ARGS.build, name), copies)
            os.utime(os.path.join(copies, name), (later, later))
        cls.second = os.path.join(cls.tmp, "second")
        make_dist(copies, cls.second)
        cls.gauges = "panel-gauges-%s.zip" % ARGS.version
        cls.bench = "panelhost-%s.zip" % ARGS.version

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def test_two_builds_give_the_same_bytes(self):
        for name in (self.gauges, self.bench, "SHA256SUMS"):
            self.assertEqual(read(os.path.join(self.first, name)), read(os.path.join(self.second, name)), name)

    def test_the_checksum_file_lists_both_zips(self):
        sums = read(os.path.join(self.first, "SHA256SUMS")).decode()
        for name in (self.gauges, self.bench):
            self.assertIn("%s  %s\n" % (sha256(read(os.path.join(self.first, name))), name), sums)

    def test_gauge_zip_holds_the_built_modules_readme_and_checksums(self):
        with zipfile.ZipFile(os.path.join(self.first, self.gauges)) as z:
            self.assertEqual(z.namelist(), ["Gauges/qorvand.gau", "Gauges/velkaro.gau", "README.TXT", "SHA256SUMS"])
            files = {n: z.read(n) for n in z.namelist()}
        for module in ("qorvand.gau", "velkaro.gau"):
            self.assertEqual(files["Gauges/" + module], read(os.path.join(ARGS.build, module)), module)
        for line in files["SHA256SUMS"].decode().splitlines():
            digest, name = line.split("  ")
            self.assertEqual(digest, sha256(files[name]), name)

    def test_readme_is_plain_crlf_text_with_the_version_and_the_worked_example(self):
        with zipfile.ZipFile(os.path.join(self.first, self.gauges)) as z:
            raw = z.read("README.TXT")
        raw.decode("ascii")
        self.assertNotIn(b"\n", raw.replace(b"\r\n", b""), "a line end that is not CR LF")
        text = raw.decode().replace("\r\n", "\n")
        for markdown in ("```", "**", "`", "](", "\n#"):
            self.assertNotIn(markdown, text)
        for needed in ("VERSION %s" % ARGS.version, "Flight Simulator 98", "Flight Simulator 2000",
                       "Windows 95, 98, ME, 2000 and XP", "Pentium II", "panel.cfg.bak", "REMOVING",
                       "USING THE TORQUE STRIP"):
            self.assertIn(needed, text)
        sys.path.insert(0, os.path.join(ROOT, "scripts"))
        sys.dont_write_bytecode = True  # no __pycache__ in the checkout
        import dist
        example = dist.worked_example(os.path.join(ROOT, "README.md"))
        gauge_lines = [l for l in example.splitlines() if l.startswith("gauge")]
        self.assertEqual(len(gauge_lines), 2)
        for line in gauge_lines:
            self.assertIn("   " + line + "\n", text)
        # The size rule as README.md words it, not a rule of its own.
        self.assertIn(dist.readme_size_rule() + "\n", text)
        self.assertIn("header's default", text)

    def test_bench_zip_runs_unpacked_outside_the_build(self):
        where = os.path.join(self.tmp, "unpacked")
        with zipfile.ZipFile(os.path.join(self.first, self.bench)) as z:
            names = z.namelist()
            z.extractall(where)
        top = "panelhost-%s/" % ARGS.version
        for needed in ("panelhost.exe", "qorvand.gau", "velkaro.gau", "qorvand.vars", "velkaro.vars", "README.TXT",
                       "scenarios/reference.md",
                       "scenarios/README.md", "scenarios/torque_demo.txt"):
            self.assertIn(top + needed, names)
        folder = os.path.join(where, top)
        exe = os.path.join(folder, "panelhost.exe")
        self.assertEqual(read(exe), read(os.path.join(ARGS.build, "panelhost.exe")))
        dlls = {d.lower() for d in pe_imported_dlls(read(exe))}
        self.assertTrue(dlls <= SYSTEM_DLLS, "imports beyond the system's: %s" % sorted(dlls - SYSTEM_DLLS))

        env = {k: v for k, v in os.environ.items() if k != "GAUGE_BUILD_DIR"}
        wine = os.path.join(ROOT, "scripts", "wine-run")
        listed = subprocess.run([wine, "panelhost.exe", "list", "velkaro.gau"], cwd=folder, env=env,
                                capture_output=True, text=True)
        self.assertEqual(listed.returncode, 0, listed.stdout + listed.stderr)
        self.assertIn("wind_arrow", listed.stdout)
        checked = subprocess.run([wine, "panelhost.exe", "check", "qorvand.gau"], cwd=folder, env=env,
                                 capture_output=True, text=True)
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        os.makedirs(os.path.join(folder, "out"))
        run = subprocess.run([wine, "panelhost.exe", "--out", "out", "scenarios/torque_demo.txt"], cwd=folder, env=env,
                             capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertIn("key event 65598", run.stdout)
        self.assertTrue(os.path.isfile(os.path.join(folder, "out", "torque_demo.csv")))


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--version", required=True)
    ARGS, rest = parser.parse_known_args()
    ARGS.build = os.path.abspath(ARGS.build)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
