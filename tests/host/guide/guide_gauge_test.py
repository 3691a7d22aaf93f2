#!/usr/bin/env python3
"""guide_gauge_test.py: the gauge of docs/writing-a-gauge.md, built from
the guide's own text, so that the guide cannot drift from what works.

    guide_gauge_test.py --build BUILD

Writes every code block the guide gives a file name ("```cpp
file=compass.h") into a project folder, draws its bitmaps with the
guide's script, builds it with the guide's CMakeLists.txt and runs its
tests (unit tests, check, scenario), then checks that the trace and the
check line the guide shows ("```text expect=...") are what the bench
prints, and previews the guide's panel. The build file finds the kit
with find_package(GaugeFrame); here a kit folder of the test's own
stands in for an installed one, over this tree's cmake/GaugeModule.cmake
and BUILD's bench.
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
GUIDE = os.path.join(ROOT, "docs", "writing-a-gauge.md")
ARGS = None

BLOCK = re.compile(r"^```(\w+) (file|expect)=(\S+)\n(.*?)^```$", re.S | re.M)

# The kit's interface (find_package(GaugeFrame): add_gauge_module with its
# BITMAPS, OUTPUT_DIR, PRODUCT and VERSION, add_gauge_code_library,
# GAUGE_PANELHOST) over this tree's cmake/GaugeModule.cmake, taking
# from it what it already has.
KIT_CONFIG = """\
enable_language(RC)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
include({root}/cmake/GaugeModule.cmake)
file(STRINGS {root}/cmake/GaugeModule.cmake knows_bitmaps REGEX "BITMAPS")
if(NOT knows_bitmaps)
  function(add_gauge_module name)
    cmake_parse_arguments(K "NO_FRAME" "DESCRIPTION;PRODUCT;VERSION;OUTPUT_DIR" "SOURCES;RESOURCES;BITMAPS;IMPORTS"
                          ${{ARGN}})
    if(K_UNPARSED_ARGUMENTS)
      message(FATAL_ERROR "add_gauge_module(${{name}}): unknown arguments ${{K_UNPARSED_ARGUMENTS}}")
    endif()
    set(args SOURCES ${{K_SOURCES}} RESOURCES ${{K_RESOURCES}} IMPORTS ${{K_IMPORTS}})
    if(K_DESCRIPTION)
      list(APPEND args DESCRIPTION "${{K_DESCRIPTION}}")
    endif()
    if(K_NO_FRAME)
      list(APPEND args NO_FRAME)
    endif()
    _add_gauge_module(${{name}} ${{args}})
    if(K_OUTPUT_DIR)
      set_target_properties(${{name}} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${{K_OUTPUT_DIR}}
                            LIBRARY_OUTPUT_DIRECTORY ${{K_OUTPUT_DIR}})
    endif()
    if(K_BITMAPS)
      set_source_files_properties(${{K_RESOURCES}} PROPERTIES OBJECT_DEPENDS "${{K_BITMAPS}}")
    endif()
    set(CMAKE_CXX_STANDARD_LIBRARIES "" PARENT_SCOPE)
  endfunction()
endif()
if(NOT COMMAND add_gauge_code_library)
  function(add_gauge_code_library name)
    cmake_parse_arguments(L "" "" "SOURCES" ${{ARGN}})
    add_library(${{name}} STATIC ${{GAUGE_FRAME_DIR}}/gauge_frame.cpp ${{L_SOURCES}})
    target_include_directories(${{name}} PUBLIC ${{GAUGE_FRAME_DIR}} ${{CMAKE_CURRENT_SOURCE_DIR}})
    target_compile_options(${{name}} PRIVATE ${{GAUGE_CODE_FLAGS}})
  endfunction()
endif()
set(GAUGE_PANELHOST {root}/scripts/wine-run {build}/panelhost.exe)
set(GaugeFrame_FOUND TRUE)
"""


def guide_blocks():
    with open(GUIDE, encoding="utf-8") as f:
        text = f.read()
    files, expected = {}, {}
    for language, role, name, body in BLOCK.findall(text):
        if role == "file":
            files[name] = files.get(name, "") + body  # a file given in several blocks is their sum
        else:
            expected[name] = [l for l in body.split("\n") if l]
    return text, files, expected


def run(command, cwd, **kwargs):
    result = subprocess.run(command, cwd=cwd, capture_output=True, text=True, **kwargs)
    return result.returncode, result.stdout.replace("\r\n", "\n") + result.stderr.replace("\r\n", "\n")


def panelhost(cwd, *args):
    return run([os.path.join(ROOT, "scripts", "wine-run"), os.path.join(ARGS.build, "panelhost.exe"), *args], cwd)


class GuideGaugeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.text, cls.files, cls.expected = guide_blocks()
        cls.work = tempfile.mkdtemp(prefix="guide_gauge_")
        cls.project = os.path.join(cls.work, "mycompass")
        for name, body in cls.files.items():
            path = os.path.join(cls.project, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(body)
        kit_cmake = os.path.join(cls.work, "kit", "share", "GaugeFrame", "cmake")
        os.makedirs(kit_cmake)
        with open(os.path.join(kit_cmake, "i686-w64-mingw32.cmake"), "w") as f:
            f.write("include(%s/cmake/i686-w64-mingw32.cmake)\n" % ROOT)
        with open(os.path.join(kit_cmake, "GaugeFrameConfig.cmake"), "w") as f:
            f.write(KIT_CONFIG.format(root=ROOT, build=ARGS.build))
        cls.steps = []
        for step in (["python3", "make_bitmaps.py"],
                     ["cmake", "-S", ".", "-B", "build", "-DGAUGE_KIT=" + os.path.join(cls.work, "kit")],
                     ["cmake", "--build", "build", "-j", "4"],
                     ["ctest", "--test-dir", "build", "--output-on-failure"]):
            status, out = run(step, cls.project)
            cls.steps.append((step, status, out))
            if status != 0:
                break

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def test_the_guides_project_builds_and_passes_its_own_tests(self):
        for step, status, out in self.steps:
            self.assertEqual(status, 0, "%s failed:\n%s" % (" ".join(step), out[-6000:]))
        self.assertEqual(len(self.steps), 4)
        self.assertTrue(os.path.isfile(os.path.join(self.project, "build", "mycompass.gau")))

    def test_the_files_table_names_every_file_the_guide_gives(self):
        table = self.text[self.text.index("## An empty folder"):self.text.index("## The records, one by one")]
        named = set(re.findall(r"^\| `([^`]+)` \|", table, re.M))
        self.assertEqual(named, set(self.files))

    def test_the_trace_the_guide_shows_is_the_scenarios(self):
        status, out = panelhost(self.project, "--module", "build/mycompass.gau", "--out", "build/scenario",
                                "scenarios/compass.txt")
        self.assertEqual(status, 0, out)
        lines = out.split("\n")
        for line in self.expected["scenarios/compass.txt"]:
            self.assertIn(line, lines, out)

    def test_check_says_what_the_guide_says(self):
        status, out = panelhost(self.project, "check", "build/mycompass.gau")
        self.assertEqual(status, 0, out)
        for line in self.expected["check"]:
            self.assertIn(line, out.split("\n"), out)

    def test_the_guides_panel_shows_the_gauge(self):
        status, out = panelhost(self.project, "panel", "panel/panel.cfg", "--gauges", "build", "--out", "build/panel")
        self.assertEqual(status, 0, out)
        self.assertRegex(out, r"gauge00 mycompass!My\.compass at 50,10 100x100 px .*: drawn")


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    ARGS, rest = parser.parse_known_args()
    ARGS.build = os.path.abspath(ARGS.build)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
