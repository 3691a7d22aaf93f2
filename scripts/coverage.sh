#!/bin/sh
# coverage.sh [BUILD_DIR]: line and branch coverage of the gauge code
# (gauge_frame/, torque_hold/, hsi/) while the whole test suite runs under
# Wine, from the Windows binaries themselves.
#
# BUILD_DIR (default build-coverage) is configured with
# cmake/GaugeCoverage.cmake, which compiles the gauge modules and the unit
# tests' gauge code libraries with --coverage.  The counts of every
# object that holds gauge code (module and unit-test copies alike) are
# read with i686-w64-mingw32-gcov and merged per source line: a line
# counts as run, a branch as taken, when any test program ran it.  Prints
# a table per file and then every line and branch left unrun.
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

# gcov text output of every instrumented object, one after the other.
report=$build/coverage-gcov.txt
: >"$report"
find "$build" -name '*.gcno' ! -path '*/googletest/*' ! -name 'coverage_dll_main.cpp.gcno' | sort | while read -r notes; do
    "$gcov_tool" --stdout --branch-probabilities --branch-counts "$notes" 2>/dev/null >>"$report"
done

# Merge per source file and line; keep only the gauge code.
awk -v repo="$repo/" '
    /^ *-: *0:Source:/ {
        file = substr($0, index($0, "Source:") + 7)
        keep = index(file, repo) == 1 && substr(file, length(repo) + 1) ~ /^(gauge_frame|torque_hold|hsi)\//
        if (keep) {
            file = substr(file, length(repo) + 1)
            files[file] = 1
        }
        line = 0
        next
    }
    !keep { next }
    /^ *([0-9]+\*?|#####|=====|-): *[0-9]+:/ {
        split($0, fld, ":")
        count = fld[1]; gsub(/[ *]/, "", count)
        line = fld[2] + 0
        branch_index = 0
        if (count == "-")
            next
        executable[file, line] = 1
        if (count ~ /^[0-9]+$/ && count > 0)
            run[file, line] = 1
        next
    }
    /^branch +[0-9]+ / {
        if (!line)
            next
        n = $2 + 0
        key = file SUBSEP line SUBSEP n
        if (!(key in branch)) {            # numbers are shared with calls
            branch[key] = 0
            branch_ids[file, line] = branch_ids[file, line] " " n
        }
        if ($3 == "taken" && $4 + 0 > 0)
            branch[key] = 1
        next
    }
    END {
        printf "%-32s %7s %9s %9s %10s\n", "file", "lines", "lines %", "branches", "branches %"
        nfiles = 0
        for (f in files) names[++nfiles] = f
        for (i = 1; i <= nfiles; i++)          # insertion sort: awk has no sort
            for (j = i; j > 1 && names[j] < names[j - 1]; j--) {
                t = names[j]; names[j] = names[j - 1]; names[j - 1] = t
            }
        total_l = total_lr = total_b = total_bt = 0
        for (i = 1; i <= nfiles; i++) {
            f = names[i]
            l = lr = b = bt = 0
            for (k in executable) {
                split(k, p, SUBSEP)
                if (p[1] != f) continue
                l++
                if (k in run) lr++
            }
            for (k in branch) {
                split(k, p, SUBSEP)
                if (p[1] != f) continue
                b++
                if (branch[k]) bt++
            }
            total_l += l; total_lr += lr; total_b += b; total_bt += bt
            printf "%-32s %7d %8.1f%% %9d %9s\n", f, l, l ? 100 * lr / l : 100, b, b ? sprintf("%.1f%%", 100 * bt / b) : "-"
        }
        printf "%-32s %7d %8.1f%% %9d %9.1f%%\n", "total", total_l, total_l ? 100 * total_lr / total_l : 100, total_b, total_b ? 100 * total_bt / total_b : 100
        print ""
        print "Not run (file:line) and branches not taken (file:line: branch numbers):"
        none = 1
        for (i = 1; i <= nfiles; i++) {
            f = names[i]
            for (ln = 1; ln <= 5000; ln++) {
                if (((f, ln) in executable) && !((f, ln) in run)) {
                    printf "  %s:%d: line not run\n", f, ln; none = 0
                }
                if ((f, ln) in branch_ids) {
                    count = split(branch_ids[f, ln], ids, " ")
                    missing = ""
                    for (n = 1; n <= count; n++)
                        if (!branch[f, ln, ids[n]]) missing = missing " " ids[n]
                    if (missing != "") {
                        printf "  %s:%d: branch%s of %d not taken\n", f, ln, missing, count; none = 0
                    }
                }
            }
        }
        if (none) print "  none"
    }
' "$report"

if [ "$test_status" -ne 0 ]; then
    echo "coverage: some tests failed in the coverage build; see $build/coverage-ctest.log"
    exit 1
fi
