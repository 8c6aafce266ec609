#!/bin/sh
# Creates a Wine prefix that runs the chainer and its tests: make-prefix.sh PREFIX [KIND].
# KIND: empty for the default 64-bit prefix (Windows 7 SP1 to a 32-bit program), "win10" for
# one that reports Windows 10, "win32" for a 32-bit system. Idempotent: a prefix that
# finished once is kept.
set -eu
prefix=$(realpath -m "$1")  # Wine takes only an absolute prefix path
kind=${2:-}
[ -f "$prefix/.chainer-ready" ] && exit 0
rm -rf "$prefix"
mkdir -p "$prefix"
export WINEPREFIX="$prefix" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY
[ "$kind" = win32 ] && export WINEARCH=win32
wineboot -i >/dev/null 2>&1 </dev/null
[ "$kind" = win10 ] && wine winecfg -v win10 >/dev/null 2>&1 </dev/null
# The shell's "open" verb for .msi files must pass the parameters on, as on Windows.
wine reg add 'HKCR\Msi.Package\shell\Open\command' /ve /t REG_SZ \
    /d '"C:\windows\system32\msiexec.exe" /i "%1" %*' /f >/dev/null 2>&1 </dev/null
wineserver -w
touch "$prefix/.chainer-ready"
