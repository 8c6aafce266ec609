#!/bin/sh
# Installs what building and testing the chainer needs, when it is missing (Debian 12).
set -eu
packages="cmake make g++ g++-mingw-w64-i686 googletest wine wine32:i386 wine64 wixl msitools xvfb xauth nginx-light openssl curl python3 python3-pyftpdlib osslsigncode iproute2 imagemagick clang-16 libclang-rt-16-dev nsis"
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
