#!/usr/bin/env python3
"""dist.py: the downloads of `make dist`, written reproducibly.

    dist.py --build BUILD --version X.Y.Z [--out DIR]

Writes into DIR (default BUILD/dist):

  panel-gauges-X.Y.Z.zip    for simulator users, unpacked into the simulator's
                            folder: Gauges/qorvand.gau, Gauges/velkaro.gau,
                            README.TXT (plain text, CRLF) and SHA256SUMS
  panelhost-X.Y.Z.zip       the bench for gauge makers on Windows, in one
                            folder: panelhost.exe, both gauges, the scenario
                            reference and a few example scenarios
  SHA256SUMS                the checksums of both zips

The same inputs give the same bytes: entries in a fixed order, each dated
with the commit's time (SOURCE_DATE_EPOCH when set), fixed attributes.
"""
import argparse
import hashlib
import os
import re
import subprocess
import sys
import textwrap
import time
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# The example scenarios that go with the bench.
BENCH_SCENARIOS = ["torque_demo.txt", "torque_loop_demo.txt", "hsi_demo.txt", "hsi_pictures_demo.txt"]


def source_date():
    """The time every entry carries: SOURCE_DATE_EPOCH, else the commit's."""
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if not epoch:
        try:
            epoch = subprocess.run(["git", "-C", ROOT, "log", "-1", "--format=%ct"], capture_output=True,
                                   text=True, check=True).stdout.strip()
        except (OSError, subprocess.CalledProcessError):
            epoch = ""
    # Zip dates are local DOS times from 1980 on; UTC keeps them machine-free.
    stamp = time.gmtime(int(epoch)) if epoch.isdigit() else time.gmtime(946684800)
    return max(stamp[:6], (1980, 1, 1, 0, 0, 0))


def crlf(text):
    return text.replace("\r\n", "\n").replace("\n", "\r\n").encode("ascii")


def readme_example():
    """The gaugeNN= lines of README.md's worked example, indented."""
    block = worked_example(os.path.join(ROOT, "README.md"))
    if block is None:
        sys.exit("dist: README.md has no ```ini block with the gauges' lines")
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


def worked_example(readme_path):
    """The first ```ini block of the README that places both gauges."""
    with open(readme_path, encoding="utf-8") as f:
        for block in re.findall(r"```ini\n(.*?)```", f.read(), re.S):
            if "qorvand!" in block and "velkaro!" in block:
                return block
    return None


def from_template(name, version, **fields):
    with open(os.path.join(ROOT, "dist", name), encoding="ascii") as f:
        text = f.read().replace("@VERSION@", version)
    for key, value in fields.items():
        text = text.replace("@" + key + "@", value)
    return crlf(text)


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


def gauge_entries(build, version):
    files = [
        ("Gauges/qorvand.gau", read(os.path.join(build, "qorvand.gau"))),
        ("Gauges/velkaro.gau", read(os.path.join(build, "velkaro.gau"))),
        ("README.TXT", from_template("README.TXT.in", version, EXAMPLE=readme_example(), SIZE_RULE=readme_size_rule())),
    ]
    return files + [("SHA256SUMS", sha256sums(files))]


def bench_entries(build, version):
    top = "panelhost-%s/" % version
    files = [
        ("panelhost.exe", read(os.path.join(build, "panelhost.exe"))),
        ("qorvand.gau", read(os.path.join(build, "qorvand.gau"))),
        ("velkaro.gau", read(os.path.join(build, "velkaro.gau"))),
        # The bench names the gauges' variables and elements from these.
        ("qorvand.vars", read(os.path.join(build, "qorvand.vars"))),
        ("velkaro.vars", read(os.path.join(build, "velkaro.vars"))),
        ("README.TXT", from_template("BENCH.TXT.in", version)),
        ("scenarios/reference.md", read(os.path.join(ROOT, "scenarios", "reference.md"))),
        ("scenarios/README.md", read(os.path.join(ROOT, "scenarios", "README.md"))),
    ]
    files += [("scenarios/" + s, read(os.path.join(ROOT, "scenarios", s))) for s in BENCH_SCENARIOS]
    return [(top + name, data) for name, data in files]


def main():
    parser = argparse.ArgumentParser(description="writes the zips of make dist")
    parser.add_argument("--build", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--out")
    args = parser.parse_args()
    out = args.out or os.path.join(args.build, "dist")
    os.makedirs(out, exist_ok=True)
    date = source_date()
    zips = [
        ("panel-gauges-%s.zip" % args.version, gauge_entries(args.build, args.version)),
        ("panelhost-%s.zip" % args.version, bench_entries(args.build, args.version)),
    ]
    for name, entries in zips:
        write_zip(os.path.join(out, name), entries, date)
        print("dist: %s (%s)" % (os.path.join(out, name), ", ".join(n for n, _ in entries)))
    with open(os.path.join(out, "SHA256SUMS"), "wb") as f:
        f.write(sha256sums([(name, read(os.path.join(out, name))) for name, _ in zips]))
    print("dist: %s" % os.path.join(out, "SHA256SUMS"))


if __name__ == "__main__":
    main()
