#!/usr/bin/env python3
"""dist.py: the downloads of `make dist`, written reproducibly.

    dist.py --build BUILD --version X.Y.Z [--out DIR]

Writes into DIR (default BUILD/dist):

  panel-gauges-X.Y.Z.zip    for simulator users, unpacked into the simulator's
                            folder: Gauges/ with the modules, and
                            Docs/panel-gauges/ with README.TXT (plain text,
                            CRLF) and SHA256SUMS; written by `panelhost pack`
                            from dist/README.TXT.in, whose worked example is
                            filled in from README.md first
  panelhost-X.Y.Z.zip       the bench for gauge makers on Windows, in one
                            folder: panelhost.exe, README.TXT, Gauges/ with
                            the modules, samples/ (the sample panel, a README
                            template for pack) and scenarios/ (examples, their
                            README written for the zip, the reference)
  SHA256SUMS                the checksums of both zips

What ships is data: dist/manifest.txt names the modules, scenarios and
sample files.  panelhost.exe runs under Wine (scripts/wine-run), so this
runs inside scripts/with-wine.

The same inputs give the same bytes: entries in a fixed order, each dated
with the commit's time (SOURCE_DATE_EPOCH when set), fixed attributes.
"""
import argparse
import hashlib
import os
import re
import subprocess
import sys
import tempfile
import textwrap
import time
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WINE_RUN = os.path.join(ROOT, "scripts", "wine-run")


def manifest(kind):
    """The names of one kind in dist/manifest.txt, in its order."""
    names = []
    with open(os.path.join(ROOT, "dist", "manifest.txt"), encoding="ascii") as f:
        for line in f:
            words = line.split("#", 1)[0].split()
            if len(words) == 2 and words[0] == kind:
                names.append(words[1])
    return names


def source_epoch():
    """The time every entry carries: SOURCE_DATE_EPOCH, else the commit's."""
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if not epoch:
        try:
            epoch = subprocess.run(["git", "-C", ROOT, "log", "-1", "--format=%ct"], capture_output=True,
                                   text=True, check=True).stdout.strip()
        except (OSError, subprocess.CalledProcessError):
            epoch = ""
    return int(epoch) if epoch.isdigit() else 946684800


def zip_date(epoch):
    # Zip dates are local DOS times from 1980 on; UTC keeps them machine-free.
    return max(time.gmtime(epoch)[:6], (1980, 1, 1, 0, 0, 0))


# Characters of the Markdown sources written plainly for Notepad of 1998.
PLAIN = {"\u00d7": "x", "\u2013": "-", "\u2014": "--", "\u2019": "'", "\u201c": '"', "\u201d": '"'}


def crlf(text):
    text = "".join(PLAIN.get(c, c) for c in text)
    odd = sorted({c for c in text if ord(c) > 127})
    if odd:
        sys.exit("dist: no plain form for %s in a text of the zips (scripts/dist.py's PLAIN)" % ", ".join(odd))
    return text.replace("\r\n", "\n").replace("\n", "\r\n").encode("ascii")


def readme_example():
    """The gaugeNN= lines of README.md's worked example, indented."""
    block = worked_example(os.path.join(ROOT, "README.md"), [m[:-4] for m in manifest("module")])
    if block is None:
        sys.exit("dist: README.md has no ```ini block with a gauge line for each module of dist/manifest.txt")
    return "\n".join("   " + line for line in block.rstrip("\n").split("\n"))


def readme_size_rule():
    """README.md's sentence of a gauge's size without width and height,
    as plain text wrapped and indented for README.TXT's step 3."""
    with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
        found = re.search(r"<!-- size rule[^>]*-->\n(.*?)<!-- end of the size rule -->", f.read(), re.S)
    if found is None:
        sys.exit("dist: README.md has no size rule between its markers")
    words = found.group(1).replace("`", "").split()
    return "\n".join(textwrap.wrap(" ".join(words), 75, initial_indent="   ", subsequent_indent="   "))


def worked_example(readme_path, modules):
    """The first ```ini block of the README that places every module."""
    with open(readme_path, encoding="utf-8") as f:
        for block in re.findall(r"```ini\n(.*?)```", f.read(), re.S):
            placed = re.findall(r"^gauge\d+=([^!\s]+)!", block, re.M)
            if modules and all(m in placed for m in modules):
                return block
    return None


def bench_text(markdown):
    """A README of the repository as the bench zip has it: the passages
    marked for the repository only dropped, those marked for the zip
    shown, the launcher named as the program."""
    text = re.sub(r"<!-- repository only -->\n.*?<!-- end repository only -->\n", "", markdown, flags=re.S)
    text = re.sub(r"<!-- bench zip:\n(.*?)-->\n", r"\1", text, flags=re.S)
    return text.replace("scripts/panelhost ", "panelhost.exe ")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def sha256sums(entries):
    return "".join("%s  %s\n" % (hashlib.sha256(data).hexdigest(), name) for name, data in entries).encode()


def write_zip(path, entries, date):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=date)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 0  # made on "MS-DOS": Windows' own unpacker reads it plainly
            info.external_attr = 0x20  # the archive bit, nothing read-only
            z.writestr(info, data, compresslevel=9)


def panelhost(build, *args, env=None):
    return subprocess.run([WINE_RUN, os.path.join(build, "panelhost.exe")] + list(args), capture_output=True,
                          text=True, env=env)


def write_gauge_zip(build, version, path, epoch):
    """panelhost pack over the modules, with README.TXT.in's example filled in."""
    with open(os.path.join(ROOT, "dist", "README.TXT.in"), encoding="ascii") as f:
        template = f.read().replace("@EXAMPLE@", readme_example()).replace("@SIZE_RULE@", readme_size_rule())
    with tempfile.TemporaryDirectory(prefix="dist_") as tmp:
        readme = os.path.join(tmp, "README.TXT.in")
        with open(readme, "w", encoding="ascii") as f:
            f.write(template)
        modules = [os.path.join(build, m) for m in manifest("module")]
        packed = panelhost(build, "pack", "--version", version, "--readme", readme, "--out", path, *modules,
                           env=dict(os.environ, SOURCE_DATE_EPOCH=str(epoch)))
    if packed.returncode != 0:
        sys.exit("dist: panelhost pack failed (exit %d):\n%s%s" % (packed.returncode, packed.stdout, packed.stderr))


def bench_entries(build, version):
    top = "panelhost-%s/" % version
    helped = panelhost(build, "--help")
    if helped.returncode != 0:
        sys.exit("dist: panelhost.exe --help failed:\n" + helped.stdout + helped.stderr)
    help_text = "\n".join(("  " + line).rstrip() for line in helped.stdout.replace("\r\n", "\n").strip("\n").split("\n"))
    with open(os.path.join(ROOT, "dist", "BENCH.TXT.in"), encoding="ascii") as f:
        readme = f.read().replace("@VERSION@", version).replace("@HELP@", help_text)
    with open(os.path.join(ROOT, "scenarios", "README.md"), encoding="utf-8") as f:
        scenarios_readme = bench_text(f.read())
    files = [("panelhost.exe", read(os.path.join(build, "panelhost.exe"))), ("README.TXT", crlf(readme))]
    for module in manifest("module"):
        files.append(("Gauges/" + module, read(os.path.join(build, module))))
        catalogue = os.path.join(build, module[:-4] + ".vars")
        if os.path.isfile(catalogue):
            files.append(("Gauges/" + module[:-4] + ".vars", read(catalogue)))
    files += [("samples/panel/" + s, read(os.path.join(ROOT, "scenarios", "panel", s))) for s in manifest("sample")]
    files.append(("samples/pack/README.TXT.in", crlf(read(os.path.join(ROOT, "dist", "PACK_SAMPLE.TXT.in")).decode())))
    files.append(("scenarios/README.md", crlf(scenarios_readme)))
    files.append(("scenarios/reference.md", crlf(read(os.path.join(ROOT, "scenarios", "reference.md")).decode())))
    files += [("scenarios/" + s, read(os.path.join(ROOT, "scenarios", s))) for s in manifest("scenario")]
    return [(top + name, data) for name, data in files]


def main():
    parser = argparse.ArgumentParser(description="writes the zips of make dist")
    parser.add_argument("--build", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--out")
    args = parser.parse_args()
    out = args.out or os.path.join(args.build, "dist")
    os.makedirs(out, exist_ok=True)
    epoch = source_epoch()
    gauges = "panel-gauges-%s.zip" % args.version
    bench = "panelhost-%s.zip" % args.version
    write_gauge_zip(args.build, args.version, os.path.join(out, gauges), epoch)
    entries = bench_entries(args.build, args.version)
    write_zip(os.path.join(out, bench), entries, zip_date(epoch))
    with zipfile.ZipFile(os.path.join(out, gauges)) as z:
        print("dist: %s (%s)" % (os.path.join(out, gauges), ", ".join(z.namelist())))
    print("dist: %s (%s)" % (os.path.join(out, bench), ", ".join(n for n, _ in entries)))
    with open(os.path.join(out, "SHA256SUMS"), "wb") as f:
        f.write(sha256sums([(name, read(os.path.join(out, name))) for name in (gauges, bench)]))
    print("dist: %s" % os.path.join(out, "SHA256SUMS"))


if __name__ == "__main__":
    main()
