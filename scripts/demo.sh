#!/bin/sh
# demo.sh BUILD_DIR: runs every demonstration scenario (scenarios/*_demo.txt)
# with the emulated panel host and prints a short account: one line per
# scenario with what it wrote, and at the end which failed and why.  Each
# scenario's whole trace goes to BUILD_DIR/demo/logs/NAME.log.  The files
# the scenarios write (pictures, HTML reports, CSV of the per-update values)
# go to BUILD_DIR/demo/, with an index page, BUILD_DIR/demo/index.html, that
# links them all.  Run under with-wine (`make demo` does), so that one Wine
# server serves all the runs.
set -e
build=${1:?usage: demo.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
out="$build/demo"
mkdir -p "$out"
logs="$out/logs"
mkdir -p "$logs"
index="$out/index.html"
status=0
ran=0
failed=0
failures=""

# html_text: standard input with & < > escaped.
html_text() {
    sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g'
}

# html_prose: html_text, and each `code` span of a line (Markdown's
# backticks, as the scenarios' comments write them) set as <code>.
html_prose() {
    html_text | sed -e 's/`\([^`]*\)`/<code>\1<\/code>/g'
}

# The trace comes through Wine's console with CR LF line ends, hence the
# tr -d '\r' before each look at a log.

# written KIND LOG: the files of one kind (report, csv, picture) that a
# run's trace says it wrote, one per line, relative to $out.
written() {
    case $1 in
    report) pattern='s/^report \(.*\) written$/\1/p' ;;
    csv) pattern='s/^csv \(.*\): one row per update$/\1/p' ;;
    picture) pattern='s/^png \([^ ]*\) (.*$/\1/p; s/^strip \([^ ]*\): [0-9]* frames, after .*$/\1/p' ;;
    esac
    tr -d '\r' <"$2" | sed -n -e "$pattern" | while read -r file; do relative "$file"; echo; done
}

# written_files LOG: the account's words for what a run wrote: its reports
# and CSV files by name, its pictures by count.
written_files() {
    named=$({ written report "$1"; written csv "$1"; } | sort -u | tr '\n' ' ' | sed -e 's/ $//' -e 's/ /, /g')
    pictures=$(written picture "$1" | sort -u | wc -l)
    case $pictures in
    0) ;;
    1) named="${named:+$named, }1 picture (PNG)" ;;
    *) named="${named:+$named, }$pictures pictures (PNG)" ;;
    esac
    printf '%s' "${named:-nothing}"
}

# png_width FILE: the width of a PNG picture, from its header.
png_width() {
    od -An -tu1 -j16 -N4 "$1" | awk '{ print (($1 * 256 + $2) * 256 + $3) * 256 + $4 }'
}

# relative PATH: PATH as seen from $out (the trace prints it with $out/ in front).
relative() {
    case "$1" in
    "$out"/*) printf '%s' "${1#"$out"/}" ;;
    *) printf '%s' "$1" ;;
    esac
}

cat >"$index" <<'EOF'
<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Gauge demonstration</title>
<style>
body{font-family:sans-serif;margin:1.5em;color:#222}
h2{font-size:1.2em;margin-top:1.6em;border-bottom:1px solid #ccc}
.about{color:#444;max-width:52em}
.pictures{display:flex;flex-wrap:wrap;gap:1em;align-items:flex-end}
figure{margin:0;font-size:0.85em}
figure img{image-rendering:pixelated;display:block;max-width:480px;height:auto;border:1px solid #ccc}
figure.wide{flex-basis:100%;overflow-x:auto}
figure.wide img{max-width:none}
</style>
</head>
<body>
<h1>Gauge demonstration</h1>
<p class="about">What <code>make demo</code> wrote: for each scenario of <code>scenarios/</code>, its report
(pictures, charts of values over updates with the key events marked, the whole trace), its pictures and
its CSV files. Every file lies beside this page.</p>
EOF

for scenario in scenarios/*_demo.txt; do
    [ -f "$scenario" ] || continue
    name=$(basename "$scenario" .txt)
    log="$logs/$name.log"
    ran=$((ran + 1))
    if "$here/wine-run" "$build/panelhost.exe" --build-dir "$build" --out "$out" "$scenario" >"$log" 2>"$log.err"; then
        printf '%s: ok, wrote %s\n' "$scenario" "$(written_files "$log")"
    else
        printf '%s: FAILED (trace in %s)\n' "$scenario" "$log"
        failures="$failures$scenario: $(tr -d '\r' <"$log.err" | tail -n 3 | tr '\n' ' ')
"
        failed=$((failed + 1))
        status=1
    fi
    cat "$log.err" >>"$log"
    rm -f "$log.err"

    {
        printf '<h2>%s</h2>\n<p class="about">' "$(printf '%s' "$scenario" | html_text)"
        sed -n -e '/^#/!q' -e 's/^# \{0,1\}//p' "$scenario" | html_prose
        printf '</p>\n<ul>\n'
        written report "$log" | while read -r f; do
            printf '<li>report: <a href="%s">%s</a></li>\n' "$f" "$f"
        done
        written csv "$log" | while read -r f; do
            printf '<li>values per update: <a href="%s">%s</a></li>\n' "$f" "$f"
        done
        printf '<li>trace: <a href="logs/%s.log">logs/%s.log</a></li>\n</ul>\n<div class="pictures">\n' "$name" "$name"
        written picture "$log" |
            while read -r f; do
                # Wider than a column: a row of its own at full size, scrolled.
                class=""
                [ "$(png_width "$out/$f")" -gt 480 ] && class=' class="wide"'
                printf '<figure%s><a href="%s"><img src="%s" alt="%s"></a><figcaption>%s%s</figcaption></figure>\n' \
                    "$class" "$f" "$f" "$f" "$f" "${class:+ (full size: scroll sideways, or click to open it alone)}"
            done
        printf '</div>\n'
    } >>"$index"
done
# The sample panel of scenarios/panel/ with both gauges, as panelhost panel
# previews a panel.cfg: its window picture and its page.
if [ -f scenarios/panel/panel.cfg ]; then
    panel_log="$logs/panel_preview.log"
    ran=$((ran + 1))
    if "$here/wine-run" "$build/panelhost.exe" panel scenarios/panel/panel.cfg --gauges "$build" --out "$out/panel" \
        --script scenarios/panel/panel_flight.txt >"$panel_log" 2>&1; then
        printf '%s: ok, wrote panel/panel.html, panel/panel_window00.png\n' scenarios/panel/panel.cfg
    else
        printf '%s: FAILED (listing in %s)\n' scenarios/panel/panel.cfg "$panel_log"
        failures="${failures}scenarios/panel/panel.cfg: $(tr -d '\r' <"$panel_log" | tail -n 3 | tr '\n' ' ')
"
        failed=$((failed + 1))
        status=1
    fi
    cat >>"$index" <<'EOF'
<h2>scenarios/panel/panel.cfg</h2>
<p class="about">A sample panel with both gauges, previewed by <code>panelhost panel</code> and flown by
<code>scenarios/panel/panel_flight.txt</code>: the window's picture (hover a gauge for its line, module, box
and size) and the list of its gauge lines; the trace is the listing.</p>
<ul><li>preview: <a href="panel/panel.html">panel/panel.html</a></li>
<li>listing: <a href="logs/panel_preview.log">logs/panel_preview.log</a></li></ul>
<div class="pictures"><figure><a href="panel/panel.html"><img src="panel/panel_window00.png" alt="the sample panel"></a>
<figcaption>panel/panel_window00.png</figcaption></figure></div>
EOF
fi
printf '</body>\n</html>\n' >>"$index"
echo
if [ "$status" -eq 0 ]; then
    echo "demo: $ran scenarios ran; pictures, reports and CSV files in $out; open $index"
else
    echo "demo: $ran scenarios ran, $failed failed:"
    printf '%s' "$failures" | sed 's/^/  /'
    echo "demo: what did run is in $out; open $index"
fi
exit $status
