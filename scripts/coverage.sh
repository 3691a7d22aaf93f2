#!/bin/sh
# coverage.sh [BUILD_DIR]: line and branch coverage of the gauge code
# (gauge_frame/, torque_hold/, hsi/) while the whole test suite runs under
# Wine, from the Windows binaries themselves.
#
# BUILD_DIR (default build-coverage) is configured with
# cmake/GaugeCoverage.cmake, which compiles the gauge modules and the unit
# tests' gauge code libraries with --coverage.  gcovr merges the counts
# (below) and prints a table per file of lines and one of branches, each
# naming the lines and branches left unrun.
#
# The tests that hold the modules to their shipped form (imports, thread-
# local storage, unchanging data words, no allocation) carry the CTest
# label module-form; the instrumented modules (linked with the C runtime
# for libgcov) cannot pass them, so they are left out here by that label.
# GAUGE_MODULES_INSTRUMENTED=1 tells the few other tests that look for it.
set -u
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
build=${1:-build-coverage}
case $build in /*) ;; *) build=$repo/$build ;; esac
gcov_tool=${GCOV:-i686-w64-mingw32-gcov}
jobs=${JOBS:-$(nproc)}

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$repo" -B "$build" \
        -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/i686-w64-mingw32.cmake" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_PROJECT_panel_gauges_INCLUDE="$repo/cmake/GaugeCoverage.cmake" >/dev/null || exit 1
fi
cmake --build "$build" -j "$jobs" || exit 1

# Fresh counts: libgcov adds to existing .gcda files.
find "$build" -name '*.gcda' -exec rm -f {} +

export WINEPREFIX="$build/wineprefix"
export GAUGE_MODULES_INSTRUMENTED=1
"$here/with-wine" ctest --test-dir "$build" -j "$jobs" -LE module-form --output-on-failure >"$build/coverage-ctest.log" 2>&1
test_status=$?
tail -n 3 "$build/coverage-ctest.log"

# gcovr reads the counts of every object that holds gauge code (module
# and unit-test copies alike) with the cross gcov and merges them per
# source line: a line counts as run, a branch as taken, when any test
# program ran it.  Two tables per file: lines, then branches, each with
# what was not run or not taken ("Missing").  The Wine prefix is left
# out of the search: its drive links lead to the whole file system.
cd "$repo"
for metric in lines branches; do
    echo ""
    echo "coverage: $metric of the gauge code"
    # shellcheck disable=SC2046
    gcovr --root "$repo" --object-directory "$build" --gcov-executable "$gcov_tool" \
        --filter 'gauge_frame/' --filter 'torque_hold/' --filter 'hsi/' \
        --exclude-directories '.*/wineprefix' --exclude-directories '.*/googletest' \
        $( [ "$metric" = branches ] && echo --branches ) --txt || exit 1
done

if [ "$test_status" -ne 0 ]; then
    echo "coverage: some tests failed in the coverage build; see $build/coverage-ctest.log"
    exit 1
fi
