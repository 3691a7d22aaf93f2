#!/usr/bin/env python3
"""reference.py: writes scenarios/reference.md from the bench's own data.

    reference.py --build BUILD [--check]

Runs BUILD/panelhost.exe (under Wine, through scripts/wine-run) for
`list --variables` of our two catalogue files (torque_hold/qorvand.vars,
hsi/velkaro.vars) and `list` of both gauges, and writes the variables,
element names and click areas a scenario can use as Markdown tables.
With --check it writes nothing and fails when the committed page differs
(the test `reference_doc` runs it so), so the page cannot drift from the
host; `make reference` rewrites it.
"""
import argparse
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PAGE = os.path.join(ROOT, "scenarios", "reference.md")
MODULES = ["qorvand.gau", "velkaro.gau"]
CATALOGUES = ["torque_hold/qorvand.vars", "hsi/velkaro.vars"]

# What a click in each of the torque strip's areas does, by its box; the
# module's handlers carry no words of their own.
CLICK_EFFECTS = {
    "28,5 22x30": "right half of the readout: raises the target by 1 (at most 105); the next key event waits 21 updates",
    "5,5 22x30": "left half of the readout: lowers the target by 1 (at least 50); the next key event waits 31 updates",
    "59,8 33x27": "ARM: arms the hold, which waits for either torque to reach 50 percent; a click while armed turns it off",
    "97,8 33x27": "ON: holds at once; a click while on turns it off",
}


def panelhost(build, *args):
    command = [os.path.join(ROOT, "scripts", "wine-run"), os.path.join(build, "panelhost.exe"), *args]
    result = subprocess.run(command, capture_output=True, text=True, cwd=ROOT)  # the catalogues' paths are ROOT's
    if result.returncode != 0:
        sys.exit("reference: %s failed (%d):\n%s%s" % (" ".join(args), result.returncode, result.stdout,
                                                        result.stderr))
    return result.stdout.replace("\r\n", "\n")


def columns(line):
    return re.split(r"\s{2,}", line.strip())


def section(text, header):
    """The indented lines under the line that starts with header."""
    lines = text.split("\n")
    start = next(i for i, l in enumerate(lines) if l.strip().startswith(header))
    out = []
    for line in lines[start + 1:]:
        if not line.startswith("    "):
            break
        out.append(line)
    return out


def parse_module(text):
    gauge = re.search(r'^gauge 1 of \d+: "([^"]*)"', text, re.M).group(1)
    elements = [columns(l) for l in section(text, "elements,")[1:]]
    module_vars = [l.split()[0] for l in section(text, "module variables")]
    clicks = [re.match(r"\s*(\d+)\s+box (\S+ \S+)\s+cursor (-?\d+)", l).groups()
              for l in section(text, "click areas")]
    return gauge, elements, module_vars, clicks


def readers(modules):
    """Variable name: the gauges that read it and how."""
    read = {}
    for gauge, elements, module_vars, _ in modules:
        for number, _, name, _, details in elements:
            for var in re.findall(r"(\w+) \(0x[0-9A-F]+, \w+\)", details):
                read.setdefault(var, {}).setdefault(gauge, []).append(name if name != "-" else number)
        for var in module_vars:
            read.setdefault(var, {}).setdefault(gauge, []).insert(0, "module variable")
    return read


def variable_table(variables, read):
    rows = ["| Variable | Token | Kind | Default | Unit | Sense as the gauges read it | Read by |",
            "|---|---|---|---|---|---|---|"]
    for name, token, kind, default, unit, *description in variables:
        by = "; ".join("%s (%s)" % (g, ", ".join(dict.fromkeys(w))) for g, w in read.get(name, {}).items())
        rows.append("| `%s` | %s | %s | %s | %s | %s | %s |" % (name, token, kind, default, unit,
                                                                " ".join(description), by or "none"))
    return rows


def element_table(elements):
    rows = ["| # | Element | Kind | Parent | Position, bitmaps, sources |", "|---|---|---|---|---|"]
    for number, parent, name, kind, details in elements:
        rows.append("| %s | `%s` | %s | %s | %s |" % (number, name, kind, parent, details))
    return rows


def click_table(clicks):
    rows = ["| Row | Box: x, y, width x height | Cursor | A click |", "|---|---|---|---|"]
    for row, box, cursor in clicks:
        rows.append("| %s | %s | %s | %s |" % (row, box, cursor, CLICK_EFFECTS.get(box, "")))
    return rows


def page(build):
    vars_args = [a for c in CATALOGUES for a in ("--vars", c)]
    variables = [columns(l) for l in panelhost(build, "list", "--variables", *vars_args).split("\n")[2:] if l.strip()]
    modules = [parse_module(panelhost(build, "list", os.path.join(build, m))) for m in MODULES]
    out = ["# Scenario reference", "",
           "What a scenario script can name: our gauges' variables, the elements of both gauges and the",
           "torque strip's click areas. This page is written by `scripts/reference.py` from the gauges'",
           "catalogue files (`torque_hold/qorvand.vars`, `hsi/velkaro.vars`, through",
           "`panelhost list --variables`) and `panelhost list` of the built modules (`make reference`",
           "rewrites it; a test fails when it differs), so it says what the bench itself knows.",
           "The script format is in [README.md](README.md).", "",
           "## Variables", "",
           "`set NAME VALUE [UNIT]` or `set TOKEN VALUE`; a variable nobody has set reads as its default.",
           "The unit words `set` takes for each unit are in [README.md](README.md#units).",
           "\"Module variable\": the gauge binds its own copy at",
           "install and refreshes it each update (the HSI after its elements, so its readouts and",
           "pointers see the value one update late); otherwise the element named reads it.", ""]
    out += variable_table(variables, readers(modules))
    for gauge, elements, _, clicks in modules:
        out += ["", "## Elements of gauge `%s`" % gauge, "",
                "By number (tree order, each element before its children) or by name: `show`,",
                "`ELEMENT.value`, `ELEMENT.text`, `ELEMENT.hidden` and the like.", ""]
        out += element_table(elements)
        if clicks:
            out += ["", "## Click areas of gauge `%s`" % gauge, "",
                    "`click X Y` goes to the first area whose box holds the point (x from the box's x to",
                    "x + width - 1, likewise y). Cursor is the gauge's cursor code for the area.", ""]
            out += click_table(clicks)
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description="writes scenarios/reference.md")
    parser.add_argument("--build", required=True)
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    text = page(os.path.abspath(args.build))
    if args.check:
        with open(PAGE, encoding="utf-8") as f:
            if f.read() != text:
                sys.exit("reference: scenarios/reference.md differs from what the bench lists; run make reference")
        print("reference: scenarios/reference.md matches the bench")
        return
    with open(PAGE, "w", encoding="utf-8") as f:
        f.write(text)
    print("reference: wrote %s" % PAGE)


if __name__ == "__main__":
    main()
