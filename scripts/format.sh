#!/bin/sh
# format.sh [--check] [FILE...]: lays out the project's C++ sources with
# clang-format (.clang-format), or with --check lists those that are not
# laid out so and fails.  Without FILEs: every tracked .cpp and .h.
#
# One step follows clang-format: version 14 aligns an array of structures
# but moves a comment line inside it (the column headings of a record
# table) two columns in from the left; such a comment line takes the
# indentation of the row below it again.  The check compares a file with
# the same two steps' output, so `make format` always satisfies it.
set -e
cd "$(dirname "$0")/.."
check=0
if [ "${1:-}" = "--check" ]; then
    check=1
    shift
fi
if [ $# -eq 0 ]; then
    set -- $(git ls-files '*.cpp' '*.h')
fi

# A comment-only line followed by a table row ("{...") gets the row's
# indentation when clang-format left it shallower.
formatted() {
    raw=$(mktemp)
    if ! clang-format --style=file "$1" >"$raw"; then
        rm -f "$raw"
        echo "format: clang-format failed on $1 (a table it cannot align goes between clang-format off/on)" >&2
        return 1
    fi
    awk '
        function indent(s) { match(s, /^[ \t]*/); return RLENGTH }
        {
            if (n && pending ~ /^[ \t]*(\/\*.*\*\/|\/\/.*)$/ && $0 ~ /^[ \t]*\{/ && indent(pending) < indent($0)) {
                match($0, /^[ \t]*/)
                lead = substr($0, 1, RLENGTH)
                sub(/^[ \t]*/, lead, pending)
            }
            if (n) print pending
            pending = $0
            n = 1
        }
        END { if (n) print pending }' "$raw"
    rm -f "$raw"
}

status=0
for f in "$@"; do
    out=$(mktemp)
    if ! formatted "$f" >"$out"; then
        status=1
    elif ! cmp -s "$out" "$f"; then
        if [ "$check" -eq 1 ]; then
            echo "format: $f is not formatted (make format)"
            status=1
        else
            cat "$out" >"$f"
        fi
    fi
    rm -f "$out"
done
exit $status
