#!/bin/sh
# Installs what the build and the tests need from Debian's packages.
# Idempotent and quick when everything is already there.
set -e
packages="g++-mingw-w64-i686-posix binutils-mingw-w64-i686 wine wine32:i386 googletest cmake make libstb-dev fonts-liberation fonts-dejavu-extra fonts-roboto-unhinted g++-multilib cppcheck clang-tidy python3 clang-format gcovr xvfb xdotool imagemagick"
missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "setup: installing$missing"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
fi
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q $missing
