# Entry points:
#   make demo   builds the gauges and the bench and runs the demonstration
#               scenarios, with a short account of what each wrote
#   make reference  rewrites scenarios/reference.md from the bench's data,
#               the example blocks of README.md from what the bench prints
#               and the tables of docs/writing-a-gauge.md from the frame's
#   make dist   the zips for simulator users and for gauge makers, in
#               $(BUILD)/dist/ (scripts/dist.py)
#   make test   builds everything and runs every test (what CI runs)
#   make art    redraws the committed bitmaps with the art generator
#   make ubsan  the gauges' unit tests natively (32-bit Linux) with
#               undefined-behaviour checks, in UBSAN_BUILD
#   make coverage  line and branch coverage of the gauge code while the
#               whole suite runs under Wine, in COVERAGE_BUILD
#   make bench  times updates and drawn frames, measures the modules and
#               checks they allocate nothing; one table, and
#               $(BUILD)/bench/results.json
#   make install PREFIX=DIR  the kit for gauge makers into DIR: the frame,
#               its CMake package (find_package(GaugeFrame)), the toolchain,
#               the bench and its launcher, the project template
#   make lint   the includes against the layer table of panel_host/,
#               the layout check (FORMAT_CHECK=0 leaves it out), cppcheck
#               and clang-tidy on the project's own sources
#   make format lays out the C++ sources with clang-format (.clang-format;
#               FILES=... for some only)
#   make fuzz   the long tier of the fuzz test (tests/host/fuzz): mutated
#               modules, scripts and cfg files through the bench for about
#               an hour (FUZZ_MINUTES=N to change it; make test runs the
#               short tier)
#   make soak   the long tier of the hostile-value sweeps: ten million
#               updates of each gauge in the panel host (make test runs the fast one),
#               and script runs of ten million updates of each gauge in
#               constant memory
#   make exit-stress  about 1400 launches of the bench with usage errors,
#               in parallel, in shared and in fresh Wine prefixes: every one
#               must end with status 2 (scripts/exit-stress; rare faults in
#               the way a process or its Wine server ends)
# BUILD selects the build directory (default build/); the Wine prefix
# lives inside it.

BUILD ?= build
JOBS ?= $(shell nproc)
TOOLCHAIN := cmake/i686-w64-mingw32.cmake
export WINEPREFIX := $(abspath $(BUILD))/wineprefix
WITH_WINE := scripts/with-wine
UBSAN_BUILD ?= build-ubsan
COVERAGE_BUILD ?= build-coverage

.PHONY: setup configure build test demo dist install reference art ubsan coverage bench soak fuzz exit-stress lint format clean

setup:
	@sh scripts/setup.sh

configure: setup
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DCMAKE_TOOLCHAIN_FILE=$(TOOLCHAIN) -DCMAKE_BUILD_TYPE=Release >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@$(WITH_WINE) ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The bench and the two gauges only, quiet unless the build fails (then
# its log is shown, and kept in $(BUILD)/TARGET-build.log).
BUILD_BENCH = cmake --build $(BUILD) -j $(JOBS) --target panelhost qorvand velkaro >$(BUILD)/$@-build.log 2>&1 || \
	{ cat $(BUILD)/$@-build.log; echo "$@: the build failed (log above, also in $(BUILD)/$@-build.log)"; exit 1; }

demo: configure
	@$(BUILD_BENCH)
	@$(WITH_WINE) sh scripts/demo.sh $(BUILD)

# Rewrites scenarios/reference.md from what the bench lists, README.md's
# example blocks from what it prints, and the tables of
# docs/writing-a-gauge.md from the frame's own.
reference: configure
	@$(BUILD_BENCH)
	@cmake --build $(BUILD) --target frame_tables >/dev/null
	@$(WITH_WINE) python3 scripts/reference.py --build $(BUILD)
	@$(WITH_WINE) python3 scripts/readme_examples.py --build $(BUILD)
	@$(WITH_WINE) python3 scripts/guide_tables.py --build $(BUILD)

dist: configure
	@$(BUILD_BENCH)
	@$(WITH_WINE) python3 scripts/dist.py --build $(BUILD) --version $$(cat $(BUILD)/version.txt)

# Only into the folder given: CMake's default prefix is never used.
install:
	@test -n "$(PREFIX)" || { echo "make install: say where the kit goes: make install PREFIX=DIR (nothing is installed elsewhere)"; exit 2; }
	@$(MAKE) --no-print-directory configure
	@cmake --build $(BUILD) -j $(JOBS) --target panelhost >$(BUILD)/install-build.log 2>&1 || \
		{ cat $(BUILD)/install-build.log; echo "install: the build failed (log above, also in $(BUILD)/install-build.log)"; exit 1; }
	@cmake --install $(BUILD) --prefix "$(abspath $(PREFIX))" --component kit >/dev/null
	@echo "make install: the kit is in $(abspath $(PREFIX)); start a gauge with $(abspath $(PREFIX))/bin/panelhost new NAME"

art: configure
	@cmake --build $(BUILD) --target art_generator
	@$(WITH_WINE) scripts/wine-run $(BUILD)/art/art_generator.exe .

ubsan: setup
	@test -f $(UBSAN_BUILD)/CMakeCache.txt || cmake -S tests/ub -B $(UBSAN_BUILD) >/dev/null
	@cmake --build $(UBSAN_BUILD) -j $(JOBS)
	@ctest --test-dir $(UBSAN_BUILD) --output-on-failure -j $(JOBS)

coverage: setup
	@sh scripts/coverage.sh $(COVERAGE_BUILD)

bench: configure
	@cmake --build $(BUILD) -j $(JOBS) --target gauge_bench
	@$(WITH_WINE) scripts/wine-run $(BUILD)/bench/gauge_bench.exe --json $(BUILD)/bench/results.json

soak: build
	@SWEEP_TIER=soak GAUGE_BUILD_DIR=$(abspath $(BUILD)) $(WITH_WINE) scripts/wine-run $(BUILD)/tests/host/sweep/sweep_test.exe
	@SCRIPT_SOAK=1 GAUGE_BUILD_DIR=$(abspath $(BUILD)) $(WITH_WINE) scripts/wine-run $(BUILD)/tests/host/script/flat_memory_test.exe

exit-stress: build
	@sh scripts/exit-stress

fuzz: build
	@FUZZ_TIER=long $(WITH_WINE) ctest --test-dir $(BUILD) -L fuzz --output-on-failure --timeout 10800

FORMAT_CHECK ?= 1
lint: configure
	@FORMAT_CHECK=$(FORMAT_CHECK) sh scripts/lint.sh $(BUILD)

format: setup
	@sh scripts/format.sh $(FILES)

clean:
	rm -rf $(BUILD)
