#!/bin/sh
# demo.sh BUILD_DIR: runs every demonstration scenario (scenarios/*_demo.txt)
# with the emulated panel host and prints what the gauges did.  CSV files
# of the per-update values go to BUILD_DIR/demo/.  Run under with-wine
# (`make demo` does), so that one Wine server serves all the runs.
set -e
build=${1:?usage: demo.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
out="$build/demo"
mkdir -p "$out"
status=0
for scenario in scenarios/*_demo.txt; do
    [ -f "$scenario" ] || continue
    echo "=== $scenario"
    if ! "$here/wine-run" "$build/panelhost.exe" --build-dir "$build" --out "$out" "$scenario"; then
        echo "demo: $scenario failed" >&2
        status=1
    fi
    echo
done
[ "$status" -eq 0 ] && echo "demo: CSV files in $out"
exit $status
