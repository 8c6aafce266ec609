#!/bin/sh
# Creates the Wine prefix that runs the chainer and its tests: make-prefix.sh PREFIX.
# Idempotent: a prefix that finished once is kept.
set -eu
prefix=$1
[ -f "$prefix/.chainer-ready" ] && exit 0
rm -rf "$prefix"
mkdir -p "$prefix"
export WINEPREFIX="$prefix" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY
wineboot -i >/dev/null 2>&1 </dev/null
# The shell's "open" verb for .msi files must pass the parameters on, as on Windows.
wine reg add 'HKCR\Msi.Package\shell\Open\command' /ve /t REG_SZ \
    /d '"C:\windows\system32\msiexec.exe" /i "%1" %*' /f >/dev/null 2>&1 </dev/null
wineserver -w
touch "$prefix/.chainer-ready"
