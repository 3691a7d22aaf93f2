#!/bin/sh
# live_window_test.sh BUILD_DIR OUT_DIR: the live window on a virtual X
# display of its own (Xvfb picks a free display number), driven with real
# X input by xdotool and looked at with ImageMagick's import:
#   - qorvand.gau: the window opens; F12 (--selftest-dump) finds the view's
#     pixels equal to the renderer's picture of the same state, and so does
#     a screenshot of the display at the view's place; a click at the right
#     half of the target readout raises the target to 96; Alt+F4 closes the
#     window, and the program ends with status 0 after killing the gauge.
#   - velkaro.gau: choosing display_power in the variables pane and typing 1
#     in the value box sets it, and the drawn gauge changes.
#   - a panel.cfg with both: a click in window pixels goes to the torque
#     strip's readout; the view equals the renderer's window picture.
#   - on a small screen (1100x700), without --zoom: the torque strip fits
#     at zoom 2, the HSI only at zoom 1, and a panel window wider than the
#     screen shows at zoom 1 in a view that scrolls, its shown part equal
#     to the renderer's and a click in it reaching the gauge under it.
#
# The window runs in a Wine prefix and server of its own (PREFIX, made on
# the first run), started with the virtual display: Wine's desktop process
# takes the display driver it starts with, and the shared server's, which
# other tests start without a display, has none.
set -u
usage="usage: live_window_test.sh BUILD_DIR OUT_DIR PREFIX"
build=${1:?$usage}
out=${2:?$usage}
WINEPREFIX=${3:?$usage}
export WINEPREFIX
here=$(cd "$(dirname "$0")" && pwd)
wine_run="$here/../../../scripts/wine-run"
rm -rf "$out"
mkdir -p "$out"
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# --- a display of our own
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$out/display" 2>"$out/xvfb.log" &
xvfb=$!
n=0
while [ ! -s "$out/display" ] && [ $n -lt 100 ]; do sleep 0.1; n=$((n + 1)); done
[ -s "$out/display" ] || { echo "FAIL: Xvfb did not start"; cat "$out/xvfb.log"; kill $xvfb; exit 1; }
DISPLAY=:$(cat "$out/display")
export DISPLAY
echo "display $DISPLAY"

live_pid=""
cleanup() {
    [ -n "$live_pid" ] && kill "$live_pid" 2>/dev/null
    wineserver -k 2>/dev/null
    kill $xvfb 2>/dev/null
}
trap cleanup EXIT

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "creating the Wine prefix $WINEPREFIX"
    wineboot --init >/dev/null 2>&1
    wineserver -w
fi

# log: the trace of the running program, CR LF as LF.
log() { tr -d '\r' <"$out/$name.log"; }

# wait_for PATTERN: until the trace has a line matching PATTERN (grep -E), at most 30 s.
wait_for() {
    n=0
    while ! log | grep -Eq -- "$1"; do
        n=$((n + 1))
        [ $n -gt 300 ] && { fail "$name: no line matching '$1' in the trace"; return 1; }
        sleep 0.1
    done
}

# start NAME ARGS...: panelhost live ARGS in the background, trace in OUT/NAME.log.
start() {
    name=$1
    shift
    : >"$out/$name.log"
    "$wine_run" "$build/panelhost.exe" live "$@" --selftest-dump "$out/$name" >"$out/$name.log" 2>&1 &
    live_pid=$!
    wait_for '^live: view at ' || return 1
    # "live: view at X,Y size WxH zoom Z; variables at X,Y rows H; value box at X,Y"
    set -- $(log | grep '^live: view at ' | tail -n 1 | tr ',;x' '   ')
    view_x=$4 view_y=$5 view_w=$7 view_h=$8 zoom=${10}
    vars_x=${13} vars_y=${14} row_h=${16} value_x=${20} value_y=${21}
    sleep 0.5
}

# click_gauge X Y: a left click at the centre of gauge pixel (X, Y).
click_gauge() {
    xdotool mousemove $((view_x + $1 * zoom + zoom / 2)) $((view_y + $2 * zoom + zoom / 2)) click 1
}

# dump N: F12 over the view, then the verdict of dump N.
dump() {
    xdotool mousemove $((view_x + 1)) $((view_y + 1)) key F12
    wait_for "^live: dump $1 .*: client area ${view_w}x${view_h} " || return 1
    log | grep -q "^live: dump $1 .* equals the renderer's picture" ||
        fail "$name: dump $1: $(log | grep "^live: dump $1 ")"
}

# screenshot_equals PNG: the display's pixels at the view equal PNG.
screenshot_equals() {
    import -window root -crop "${view_w}x${view_h}+${view_x}+${view_y}" +repage "$out/$name.screen.png"
    diff=$(compare -metric AE "$out/$name.screen.png" "$1" null: 2>&1)
    [ "$diff" = "0" ] || fail "$name: the screenshot differs from $1 in $diff pixels"
}

# close: Alt+F4, then the program's exit status must be 0.
close_window() {
    xdotool mousemove $((view_x + 1)) $((view_y + 1)) keydown alt key F4 keyup alt
    n=0
    while kill -0 "$live_pid" 2>/dev/null && [ $n -lt 100 ]; do sleep 0.1; n=$((n + 1)); done
    if kill -0 "$live_pid" 2>/dev/null; then
        fail "$name: the program still runs after the window was closed"
        return 1
    fi
    wait "$live_pid"
    status=$?
    live_pid=""
    [ "$status" -eq 0 ] || fail "$name: exit status $status after closing the window"
    log | grep -qx kill || fail "$name: the gauge was not killed at the end"
}

# --- the torque strip
if start torque "$build/qorvand.gau" --zoom 3; then
    dump 1
    screenshot_equals "$out/torque.1.render.png"
    click_gauge 39 20
    wait_for '^click 39,20: area 2 \(28,5 22x30, cursor 1\), handler returned 1$'
    wait_for '^update [0-9]+: 2 target_readout: text " 96", value 96$'
    dump 2
    screenshot_equals "$out/torque.2.render.png"
    close_window
fi

# --- the HSI: an edit in the variables pane
if start hsi "$build/velkaro.gau" --zoom 1; then
    wait_for '^live: variables the gauge reads: .*display_power'
    row=$(log | grep '^live: variables the gauge reads: ' | tail -n 1 | sed 's/^[^:]*: [^:]*: //' | tr ',' '\n' |
        sed 's/^ //' | grep -nx display_power | cut -d: -f1)
    dump 1
    # The first row by the pointer, then down the list by the Down key.
    xdotool mousemove $((vars_x + 20)) $((vars_y + row_h / 2)) click 1
    k=1
    while [ $k -lt "$row" ]; do xdotool key Down; k=$((k + 1)); done
    sleep 0.3
    xdotool mousemove $((value_x + 10)) $((value_y + 8)) click 1 key End BackSpace BackSpace BackSpace type 1
    xdotool key Return
    wait_for '^set display_power = 1$'
    sleep 0.3
    dump 2
    diff=$(compare -metric AE "$out/hsi.1.render.png" "$out/hsi.2.render.png" null: 2>&1)
    [ "$diff" != "0" ] || fail "hsi: the drawn gauge did not change when display_power became 1"
    screenshot_equals "$out/hsi.2.render.png"
    close_window
fi

# --- a panel window: a click in window pixels reaches the torque strip
cat >"$out/panel.cfg" <<'CFG'
[Window00]
size_mm=400
gauge00=qorvand!QOR.vand, 10, 10, 141, 43
gauge01=velkaro!velkaro, 170, 10, 238, 239
CFG
if start panel "$out/panel.cfg" --gauges "$build" --zoom 1; then
    click_gauge 49 30
    wait_for '^click 49,30: gauge00 qorvand!QOR.vand at 39,20: area 2 \(28,5 22x30, cursor 1\), handler returned 1$'
    dump 1
    screenshot_equals "$out/panel.1.render.png"
    close_window
fi

# --- a small screen: the default zoom fits the work area
kill $xvfb 2>/dev/null
wineserver -k 2>/dev/null
wineserver -w 2>/dev/null
: >"$out/display"
Xvfb -displayfd 3 -screen 0 1100x700x24 -nolisten tcp 3>"$out/display" 2>"$out/xvfb.log" &
xvfb=$!
n=0
while [ ! -s "$out/display" ] && [ $n -lt 100 ]; do sleep 0.1; n=$((n + 1)); done
[ -s "$out/display" ] || { fail "the small Xvfb did not start"; exit 1; }
DISPLAY=:$(cat "$out/display")
echo "small display $DISPLAY"

# zoom_is NAME ZOOM SCROLLS: the window chose ZOOM; SCROLLS yes or no.
zoom_is() {
    [ "$zoom" = "$2" ] || fail "$1: zoom $zoom, not $2"
    if log | grep '^live: view at ' | tail -n 1 | grep -q 'scrolls over'; then scrolls=yes; else scrolls=no; fi
    [ "$scrolls" = "$3" ] || fail "$1: the view scrolls: $scrolls, not $3"
}

if start small_torque "$build/qorvand.gau"; then
    zoom_is small_torque 2 no
    close_window
fi
if start small_hsi "$build/velkaro.gau"; then
    zoom_is small_hsi 1 no
    close_window
fi
cat >"$out/wide.cfg" <<'CFG'
[Window00]
size_mm=1600
position=0
size=1600,300
gauge00=qorvand!QOR.vand, 10, 10, 141, 43
gauge01=velkaro!velkaro, 1300, 10, 238, 239
CFG
if start wide "$out/wide.cfg" --gauges "$build"; then
    zoom_is wide 1 yes
    [ "$view_w" -lt 1100 ] || fail "wide: the view is $view_w wide on a screen of 1100"
    dump 1
    screenshot_equals "$out/wide.1.render.png"
    click_gauge 49 30
    wait_for '^click 49,30: gauge00 qorvand!QOR.vand at 39,20: area 2 \(28,5 22x30, cursor 1\), handler returned 1$'
    close_window
fi

[ $failures -eq 0 ] && echo "live window: all checks passed"
exit $((failures != 0))
