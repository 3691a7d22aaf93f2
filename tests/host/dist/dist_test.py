#!/usr/bin/env python3
"""dist_test.py: the zips of make dist, unpacked and checked as their users
would find them.

    dist_test.py --build BUILD --version X.Y.Z

Writes the zips with scripts/dist.py into a temporary folder, twice (the
second time from copies of the built files with other dates), and checks:
the same bytes both times; the gauge zip's entries (the modules in
Gauges/, its own texts in Docs/panel-gauges/), that its modules are the
built ones, its checksums, its README.TXT (plain text, CRLF, the version,
the worked example of README.md, the docs folder in its install and
removal steps); the bench zip's entries, that panelhost.exe imports only
system DLLs, its texts written for Windows (CRLF, no Linux scripts), and
that, unpacked into a folder outside the build and with no
GAUGE_BUILD_DIR, every example of its README.TXT runs as written under
Wine from the unpacked folder (live on a display of its own).
"""
import argparse
import hashlib
import os
import shutil
import signal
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
    made = subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "dist.py"), "--build", build, "--version",
                           ARGS.version, "--out", out], capture_output=True, text=True)
    if made.returncode != 0:
        raise AssertionError("dist.py failed (exit %d):\n%s%s" % (made.returncode, made.stdout, made.stderr))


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
        for name in cls.modules() + cls.catalogues() + ["panelhost.exe"]:
            shutil.copy(os.path.join(ARGS.build, name), copies)
            os.utime(os.path.join(copies, name), (later, later))
        cls.second = os.path.join(cls.tmp, "second")
        make_dist(copies, cls.second)
        cls.gauges = "panel-gauges-%s.zip" % ARGS.version
        cls.bench = "panelhost-%s.zip" % ARGS.version

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    @staticmethod
    def modules():
        sys.path.insert(0, os.path.join(ROOT, "scripts"))
        sys.dont_write_bytecode = True  # no __pycache__ in the checkout
        import dist
        return dist.manifest("module")

    @classmethod
    def catalogues(cls):
        """The modules' .vars files the build has beside them."""
        names = [m[:-4] + ".vars" for m in cls.modules()]
        return [n for n in names if os.path.isfile(os.path.join(ARGS.build, n))]

    @classmethod
    def shipped_modules(cls):
        """The Gauges/ files, each module followed by its catalogue."""
        files = []
        for m in cls.modules():
            files.append(m)
            if m[:-4] + ".vars" in cls.catalogues():
                files.append(m[:-4] + ".vars")
        return files

    def test_two_builds_give_the_same_bytes(self):
        for name in (self.gauges, self.bench, "SHA256SUMS"):
            self.assertEqual(read(os.path.join(self.first, name)), read(os.path.join(self.second, name)), name)

    def test_the_checksum_file_lists_both_zips(self):
        sums = read(os.path.join(self.first, "SHA256SUMS")).decode()
        for name in (self.gauges, self.bench):
            self.assertIn("%s  %s\n" % (sha256(read(os.path.join(self.first, name))), name), sums)

    def test_gauge_zip_holds_the_built_modules_readme_and_checksums(self):
        with zipfile.ZipFile(os.path.join(self.first, self.gauges)) as z:
            self.assertEqual(z.namelist(), ["Gauges/" + f for f in self.shipped_modules()] +
                             ["Docs/panel-gauges/README.TXT", "Docs/panel-gauges/SHA256SUMS"])
            files = {n: z.read(n) for n in z.namelist()}
        for module in self.shipped_modules():
            self.assertEqual(files["Gauges/" + module], read(os.path.join(ARGS.build, module)), module)
        for line in files["Docs/panel-gauges/SHA256SUMS"].decode().splitlines():
            digest, name = line.split("  ")
            self.assertEqual(digest, sha256(files[name]), name)

    def test_readme_is_plain_crlf_text_with_the_version_and_the_worked_example(self):
        with zipfile.ZipFile(os.path.join(self.first, self.gauges)) as z:
            raw = z.read("Docs/panel-gauges/README.TXT")
        raw.decode("ascii")
        self.assertNotIn(b"\n", raw.replace(b"\r\n", b""), "a line end that is not CR LF")
        text = raw.decode().replace("\r\n", "\n")
        for markdown in ("```", "**", "`", "](", "\n#"):
            self.assertNotIn(markdown, text)
        for needed in ("VERSION %s" % ARGS.version, "Flight Simulator 98", "Flight Simulator 2000",
                       "Windows 95, 98, ME, 2000 and XP", "Pentium II", "panel.cfg.bak", "REMOVING",
                       "USING THE TORQUE STRIP", "folder\r\n   Docs\\panel-gauges, which the simulator does not read",
                       "the folder Docs\\panel-gauges with this file"):
            self.assertIn(needed, text.replace("\n", "\r\n"))
        self.assertNotIn("@", text)
        import dist
        example = dist.worked_example(os.path.join(ROOT, "README.md"), [m[:-4] for m in self.modules()])
        gauge_lines = [l for l in example.splitlines() if l.startswith("gauge")]
        self.assertEqual(len(gauge_lines), 2)
        for line in gauge_lines:
            self.assertIn("   " + line + "\n", text)
        # The size rule as README.md words it, not a rule of its own.
        self.assertIn(dist.readme_size_rule() + "\n", text)
        self.assertIn("header's default", text)

    def unpacked_bench(self):
        where = os.path.join(self.tmp, "unpacked")
        if not os.path.isdir(where):
            with zipfile.ZipFile(os.path.join(self.first, self.bench)) as z:
                z.extractall(where)
        return os.path.join(where, "panelhost-%s" % ARGS.version)

    def test_bench_zip_holds_the_bench_gauges_samples_and_scenarios(self):
        with zipfile.ZipFile(os.path.join(self.first, self.bench)) as z:
            names = z.namelist()
        top = "panelhost-%s/" % ARGS.version
        for needed in ["panelhost.exe", "README.TXT", "samples/panel/panel.cfg", "samples/panel/panel_background.bmp",
                       "scenarios/README.md", "scenarios/reference.md", "scenarios/torque_demo.txt"] + \
                ["Gauges/" + f for f in self.shipped_modules()]:
            self.assertIn(top + needed, names)
        # Our gauges' names come from their catalogues, which ship beside them.
        self.assertEqual(len(self.catalogues()), len(self.modules()))
        folder = self.unpacked_bench()
        exe = os.path.join(folder, "panelhost.exe")
        self.assertEqual(read(exe), read(os.path.join(ARGS.build, "panelhost.exe")))
        dlls = {d.lower() for d in pe_imported_dlls(read(exe))}
        self.assertTrue(dlls <= SYSTEM_DLLS, "imports beyond the system's: %s" % sorted(dlls - SYSTEM_DLLS))

    def test_bench_texts_are_written_for_windows(self):
        folder = self.unpacked_bench()
        for name in ("README.TXT", "scenarios/README.md", "scenarios/reference.md"):
            raw = read(os.path.join(folder, name))
            raw.decode("ascii")
            self.assertNotIn(b"\n", raw.replace(b"\r\n", b""), name + ": a line end that is not CR LF")
        # The two READMEs written for the zip (the reference is the bench's own listing).
        for name in ("README.TXT", "scenarios/README.md"):
            raw = read(os.path.join(folder, name))
            for linux in (b"scripts/", b"with-wine", b"wine-run", b"make demo", b"build/", b"<!--"):
                self.assertNotIn(linux, raw, name)
        readme = read(os.path.join(folder, "README.TXT")).decode()
        for example in ("panelhost.exe list Gauges\\velkaro.gau", "panelhost.exe panel samples\\panel\\panel.cfg",
                        "panelhost.exe live ", "panelhost.exe check ", "panelhost.exe pack "):
            self.assertIn(example, readme)

    def test_bench_readme_examples_run_as_written_from_the_unpacked_folder(self):
        folder = self.unpacked_bench()
        text = read(os.path.join(folder, "README.TXT")).decode()
        section = text[text.index("THE COMMANDS, EACH WITH AN EXAMPLE"):text.index("IN THIS FOLDER")]
        examples = [line.split() for line in section.split("\r\n") if line.startswith("  panelhost.exe ")]
        self.assertGreaterEqual(len(examples), 8)
        env = {k: v for k, v in os.environ.items() if k != "GAUGE_BUILD_DIR"}
        wine = os.path.join(ROOT, "scripts", "wine-run")
        for words in examples:
            if words[1] == "live":
                continue
            done = subprocess.run([wine] + words, cwd=folder, env=env, capture_output=True, text=True)
            self.assertEqual(done.returncode, 0, "%s: %s%s" % (" ".join(words), done.stdout, done.stderr))
        self.assertIn("key event 65598", subprocess.run(
            [wine, "panelhost.exe", "--build-dir", "Gauges", "--out", "out", "scenarios\\torque_demo.txt"], cwd=folder,
            env=env, capture_output=True, text=True).stdout)
        for made in ("out/torque_demo.csv", "out/panel_window00.png", "out/velkaro_check.html",
                     "out/my-gauges-1.0.0.zip"):
            self.assertTrue(os.path.isfile(os.path.join(folder, made)), made)
        lives = [words for words in examples if words[1] == "live"]
        self.assertTrue(lives)
        self.run_live_examples(folder, env, lives)

    def run_live_examples(self, folder, env, lives):
        """Each live example on an X display of its own: its window up and
        the program still running a few seconds on, without an error."""
        if not shutil.which("Xvfb"):
            self.skipTest("no Xvfb for the live examples")
        env = dict(env, WINEPREFIX=ARGS.live_prefix)
        display_file = os.path.join(self.tmp, "display")
        with open(display_file, "w") as out:
            xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                    stdout=out, stderr=subprocess.DEVNULL)
        try:
            for _ in range(100):
                if read(display_file).strip():
                    break
                time.sleep(0.1)
            # A Wine server of its own, started with the display: the shared
            # one's desktop process has none (tests/host/live does the same).
            env["DISPLAY"] = ":" + read(display_file).decode().strip()
            if not os.path.isfile(os.path.join(ARGS.live_prefix, "system.reg")):
                subprocess.run(["wineboot", "--init"], env=env, capture_output=True)
                subprocess.run(["wineserver", "-w"], env=env, capture_output=True)
            for words in lives:
                live = subprocess.Popen([os.path.join(ROOT, "scripts", "wine-run")] + words, cwd=folder, env=env,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                        start_new_session=True)
                time.sleep(4)
                running = live.poll() is None
                if running:
                    os.killpg(live.pid, signal.SIGTERM)
                out, err = live.communicate(timeout=30)
                self.assertTrue(running, "%s ended at once (exit %s): %s%s" % (" ".join(words), live.returncode,
                                                                                out, err))
        finally:
            subprocess.run(["wineserver", "-k"], env=env, capture_output=True)
            xvfb.terminate()
            xvfb.wait()


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--live-prefix", required=True, help="the Wine prefix of the live window tests")
    ARGS, rest = parser.parse_known_args()
    ARGS.build = os.path.abspath(ARGS.build)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
