#!/bin/sh
# lint.sh BUILD_DIR: the includes against the layer table
# (scripts/lint_layers.py), the layout check (scripts/format.sh --check,
# unless FORMAT_CHECK=0), then cppcheck and clang-tidy (configured in
# .clang-tidy) on the project's own sources, using the compile commands of a cross
# build configured in BUILD_DIR.  Exits non-zero on any finding.
set -e
build="$1"
cd "$(dirname "$0")/.."

echo "lint: layers"
python3 scripts/lint_layers.py

if [ "${FORMAT_CHECK:-1}" != 0 ]; then
    echo "lint: format"
    sh scripts/format.sh --check
fi

# The cross compiler's own C++ header directories, as it reports them
# (clang-tidy, parsing for the same target, does not know where they are).
cxx=$(sed -n 's/^set(CMAKE_CXX_COMPILER \(.*\))$/\1/p' cmake/i686-w64-mingw32.cmake)
cxx_includes=$("$cxx" -E -x c++ - -v </dev/null 2>&1 |
    sed -n '/#include <...> search starts here:/,/End of search list\./p' | grep '^ .*/c++' |
    sed 's/^ */--extra-arg=-isystem/' | tr '\n' ' ')
if [ -z "$cxx_includes" ]; then
    echo "lint: the compiler '$cxx' (cmake/i686-w64-mingw32.cmake) named no C++ header directories"
    exit 1
fi
# template/ is built by the projects panelhost new writes (make test builds
# one with -Werror), not by this build, whose compile commands it lacks.
all=$(git ls-files '*.cpp' | grep -v -e '^tests/ub/' -e '^template/')
# GoogleTest's macros are beyond cppcheck's parser; it checks the rest.
product=$(echo "$all" | grep -v '^tests/')

echo "lint: cppcheck"
cppcheck --quiet --error-exitcode=1 --std=c++20 --language=c++ \
    --enable=warning,performance,portability --inline-suppr \
    -I gauge_frame -I torque_hold -I hsi -I panel_host -I art \
    -D__stdcall= -D__cdecl= -D"__declspec(x)=" -DGAUGE_CALL= \
    $product

echo "lint: clang-tidy"
# One file per clang-tidy run, as many at once as there are processors.
# Findings located in our own files fail the lint; those that the static
# analyzer reports inside third-party headers (stb) are not ours to fix.
echo "$all" | xargs -P "$(nproc)" -I{} sh -c '
    out=$(clang-tidy --quiet -p "$0" \
        --extra-arg=--target=i686-w64-mingw32 \
        --extra-arg=-Wno-ignored-optimization-argument \
        --extra-arg=-Wno-unused-command-line-argument \
        --extra-arg=-Wno-unknown-warning-option \
        $1 \
        "{}" 2>&1)
    if echo "$out" | grep -qE "^($2/[^:]*|[^/][^:]*):[0-9]+:[0-9]+: (warning|error):|^error:"; then
        echo "$out" | grep -A3 -E "^($2/[^:]*|[^/][^:]*):[0-9]+:[0-9]+: (warning|error):|^error:"
        exit 1
    fi
' "$build" "$cxx_includes" "$(pwd)"
echo "lint: clean"
