#!/bin/sh
# Runs every row script of bench/rows/ in name order inside the namespace that bench.sh made,
# with one Wine server for them all, started here so that its sockets live in the namespace.
#   run-rows.sh BUILD_DIR WORK_DIR  (rows on stdout, see lib.sh)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
export BENCH_BUILD="$1" BENCH_WORK="$2" BENCH_DIR="$here"
export WINEPREFIX="$BENCH_BUILD/wineprefix" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
"$BENCH_BUILD/wine-exec" cmd /c exit >/dev/null 2>&1 || true
for row in "$here"/rows/*.sh; do
    echo "bench: $(basename "$row" .sh)" >&2
    sh "$row" || echo "bench: $(basename "$row") failed" >&2
done
