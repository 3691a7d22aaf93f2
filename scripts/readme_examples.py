#!/usr/bin/env python3
"""readme_examples.py: fills the example blocks of README.md with what the
bench prints.

    readme_examples.py --build BUILD [--check]

An example block is the fenced block right after a line

    <!-- output of: panelhost ARGS | PICK -->

ARGS are the bench's arguments, as a user in the checkout types them
(paths under build/ are the build's); PICK chooses the lines shown, in
order, comma-separated: /RE/ is the next line that matches RE, /A/../B/
the lines from the next one matching A to the next one matching B, and
... a line of its own saying that lines were left out.  Standard output
comes first, then standard error; the build's folder is shown as build/.
Without --check it builds the modules the examples name and rewrites the
blocks (make reference runs it so); with --check it writes nothing and
fails when a block differs from what the command prints (the test
readme_examples runs it so).
"""
import argparse
import difflib
import os
import re
import shlex
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PAGES = ["README.md"]
MARKER = re.compile(r"^<!-- output of: panelhost (.*?) \| (.*) -->$")
FENCE = re.compile(r"^```")


def panelhost(build, args):
    rel = os.path.relpath(build, ROOT)
    words = [rel + a[len("build"):] if a == "build" or a.startswith("build/") else a for a in shlex.split(args)]
    command = [os.path.join(ROOT, "scripts", "wine-run"), os.path.join(build, "panelhost.exe"), *words]
    result = subprocess.run(command, capture_output=True, text=True, cwd=ROOT)
    text = (result.stdout + result.stderr).replace("\r\n", "\n")
    return text.replace(rel + "/", "build/").split("\n")


def pick(lines, selector, where):
    """The lines that selector names, in order."""
    shown, at = [], 0

    def find(pattern):
        nonlocal at
        for k in range(at, len(lines)):
            if re.search(pattern, lines[k]):
                at = k + 1
                return k
        sys.exit("readme_examples: %s: no line matches /%s/ in:\n%s" % (where, pattern, "\n".join(lines)))

    for item in re.findall(r"/(?:[^/\\]|\\.)*/(?:\.\./(?:[^/\\]|\\.)*/)?|\.\.\.", selector):
        if item == "...":
            shown.append("...")
            continue
        parts = re.fullmatch(r"/(.*?)/(?:\.\./(.*)/)?", item).groups()
        first = find(parts[0])
        last = find(parts[1]) if parts[1] is not None else first
        shown += lines[first:last + 1]
    return shown


def filled(path, build):
    """The page with each example block as the bench prints it."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    out, k = [], 0
    while k < len(lines):
        out.append(lines[k])
        marker = MARKER.match(lines[k])
        k += 1
        if not marker:
            continue
        where = "%s:%d" % (os.path.relpath(path, ROOT), k)
        if k >= len(lines) or not FENCE.match(lines[k]):
            sys.exit("readme_examples: %s: the marker is not followed by a fenced block" % where)
        out.append(lines[k])
        end = next((j for j in range(k + 1, len(lines)) if FENCE.match(lines[j])), None)
        if end is None:
            sys.exit("readme_examples: %s: the block is not closed" % where)
        out += pick(panelhost(build, marker.group(1)), marker.group(2), where)
        k = end
    return "\n".join(out)


def modules_named(paths):
    """The build's targets of the modules the examples name (a module's file is its target's name)."""
    names = set()
    for path in paths:
        with open(path, encoding="utf-8") as f:
            for line in f:
                marker = MARKER.match(line.rstrip("\n"))
                if marker:
                    names.update(re.findall(r"\b(\w+)\.gau\b", marker.group(1)))
    return sorted(names)


def main():
    parser = argparse.ArgumentParser(description="fills README.md's example blocks with what the bench prints")
    parser.add_argument("--build", required=True)
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    paths = [os.path.join(ROOT, p) for p in PAGES]
    if not args.check:
        targets = modules_named(paths)
        subprocess.run(["cmake", "--build", build, "--target", "panelhost", *targets], check=True,
                       stdout=subprocess.DEVNULL)
    stale = []
    for path in paths:
        with open(path, encoding="utf-8") as f:
            page = f.read()
        text = filled(path, build)
        if text == page:
            continue
        if args.check:
            stale.append(path)
            sys.stdout.writelines(difflib.unified_diff(page.splitlines(True), text.splitlines(True),
                                                       os.path.relpath(path, ROOT), "what the bench prints"))
        else:
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            print("readme_examples: wrote %s" % path)
    if stale:
        sys.exit("readme_examples: example blocks of %s differ from what the bench prints; run make reference"
                 % ", ".join(os.path.relpath(p, ROOT) for p in stale))
    if args.check:
        print("readme_examples: the example blocks match what the bench prints")


if __name__ == "__main__":
    main()
