#!/bin/sh
# Installs what the chainer needs, when it is missing (Debian 12):  deps.sh [demo|test]
# "demo": the cross compiler and Wine, all that building the release chainer and running it on
# the sample package takes. "test" (the default): everything the tests, the benchmarks and the
# fuzzing build use as well.
set -eu
demo="cmake make g++-mingw-w64-i686 wine wine32:i386 wine64"
case "${1:-test}" in
    demo) packages="$demo" ;;
    test) packages="$demo g++ googletest wixl msitools xvfb xauth nginx-light openssl curl python3 python3-pyftpdlib osslsigncode iproute2 imagemagick clang-16 libclang-rt-16-dev nsis" ;;
    *) echo "usage: deps.sh [demo|test]" >&2; exit 2 ;;
esac
missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
sudo=""
[ "$(id -u)" = 0 ] || sudo=sudo
$sudo dpkg --add-architecture i386
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends $missing
