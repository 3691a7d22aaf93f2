#!/bin/sh
# with_wine_test.sh BUILD_DIR OUT_DIR PREFIX: scripts/with-wine shared by
# several commands at once, in a Wine prefix of its own (PREFIX, made on
# the first run), so that its server is this test's alone:
#   - the command's standard error reaches the caller;
#   - a long `run` goes on while `list` and `panel` start and end beside
#     it, and all three end with status 0 and their whole output;
#   - the last of them ends the server it started, and no Wine program of
#     the prefix is left;
#   - a server that was running before (started without with-wine) is
#     left running;
#   - a with-wine ended by SIGINT or SIGTERM ends its command, exits with
#     130 or 143 and leaves no Wine program of the prefix running.
set -u
usage="usage: with_wine_test.sh BUILD_DIR OUT_DIR PREFIX"
build=${1:?$usage}
out=${2:?$usage}
WINEPREFIX=${3:?$usage}
export WINEPREFIX
here=$(cd "$(dirname "$0")" && pwd)
scripts="$here/../../../scripts"
rm -rf "$out"
mkdir -p "$out"
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The processes whose environment names this prefix: every Wine program
# of it, the server included.
prefix_programs() {
    for environ in $(grep -lzxF "WINEPREFIX=$WINEPREFIX" /proc/[0-9]*/environ 2>/dev/null); do
        p=${environ%/environ}
        case "$(cat "$p/comm" 2>/dev/null)" in
        wine* | *.exe) echo "${p#/proc/} $(cat "$p/comm" 2>/dev/null)" ;;
        esac
    done
}

# Waits up to 10 s for no Wine program of the prefix; fails with what is left.
expect_none_left() {
    n=0
    while [ -n "$(prefix_programs)" ] && [ $n -lt 100 ]; do sleep 0.1; n=$((n + 1)); done
    left=$(prefix_programs)
    [ -z "$left" ] || fail "$1: Wine programs of the prefix left: $left"
}

panelhost() {
    "$scripts/with-wine" "$scripts/wine-run" "$build/panelhost.exe" "$@"
}

printf 'module qorvand.gau\ninstall\ntrace quiet\nupdate 8000000\necho long run done\n' >"$out/long.txt"
printf 'module qorvand.gau\ninstall\ntrace quiet\nupdate 200000000\necho endless run done\n' >"$out/endless.txt"

# --- the prefix, made before the timing below counts
panelhost list "$build/qorvand.gau" >"$out/first.log" 2>&1 || fail "first list: $(cat "$out/first.log")"
expect_none_left "after one command"

# --- what the command says on standard error reaches the caller
panelhost check "$out/missing.gau" >"$out/stdout.log" 2>"$out/stderr.log"
status=$?
[ $status -eq 2 ] || fail "check of a missing module: status $status"
grep -q 'no such file' "$out/stderr.log" || fail "the command's standard error was lost: '$(cat "$out/stderr.log")'"

# --- three commands at once
panelhost --build-dir "$build" "$out/long.txt" >"$out/long.log" 2>&1 &
long=$!
sleep 1
panelhost list "$build/qorvand.gau" >"$out/list.log" 2>&1
status=$?
[ $status -eq 0 ] || fail "list beside the run: status $status: $(cat "$out/list.log")"
grep -q 'gauge 1 of 1: "QOR.vand"' "$out/list.log" || fail "list beside the run printed: $(cat "$out/list.log")"
panelhost panel "$here/../panel/cfg/all_drawn.cfg" --gauges "$build" --out "$out/panel" >"$out/panel.log" 2>&1
status=$?
[ $status -eq 0 ] || fail "panel beside the run: status $status: $(cat "$out/panel.log")"
[ -f "$out/panel/all_drawn_window00.png" ] || fail "panel beside the run wrote no picture"
kill -0 $long 2>/dev/null || echo "note: the long run ended before list and panel did (a fast machine); its status still counts"
wait $long
status=$?
[ $status -eq 0 ] || fail "the long run beside list and panel: status $status: $(cat "$out/long.log")"
grep -q 'long run done' "$out/long.log" || fail "the long run did not reach its end: $(cat "$out/long.log")"
expect_none_left "after three commands at once"

# --- a server someone else started is theirs
wineserver -p
panelhost list "$build/qorvand.gau" >"$out/foreign.log" 2>&1 || fail "list beside a foreign server: $(cat "$out/foreign.log")"
prefix_programs | grep -q wineserver || fail "with-wine ended a server it had not started"
wineserver -k
wineserver -w
expect_none_left "after the foreign server"

# --- an interrupt and a termination.  A command started in the background
# ignores interrupts, so python3 gives with-wine the default back, as a
# terminal's Ctrl-C finds it.
for signal in INT TERM; do
    python3 -c 'import os, signal, sys; signal.signal(signal.SIGINT, signal.SIG_DFL); os.execvp(sys.argv[1], sys.argv[1:])' \
        sh "$scripts/with-wine" "$scripts/wine-run" "$build/panelhost.exe" --build-dir "$build" "$out/endless.txt" \
        >"$out/$signal.log" 2>&1 &
    pid=$!
    n=0
    while ! prefix_programs | grep -q panelhost && [ $n -lt 100 ]; do sleep 0.1; n=$((n + 1)); done
    kill -$signal $pid
    wait $pid
    status=$?
    expected=$([ $signal = INT ] && echo 130 || echo 143)
    [ $status -eq $expected ] || fail "with-wine ended by SIG$signal: status $status, not $expected: $(cat "$out/$signal.log")"
    grep -q 'endless run done' "$out/$signal.log" && fail "the command of a with-wine ended by SIG$signal ran to its end"
    expect_none_left "after SIG$signal"
done

[ $failures -eq 0 ] && echo "with-wine: all cases passed"
exit $failures
