#!/bin/sh
# Builds the release chainer and the benchmark programs and runs every benchmark of bench/
# in one go, inside a network namespace that has only loopback, then prints one table: the
# chainer's figure, the reference measured in the same run, their ratio and the aim.
# BENCH_RUNS (default 5) is the number of runs behind every median.
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh
missing=""
for p in hyperfine nginx-light curl jq iproute2; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    sudo=""
    [ "$(id -u)" = 0 ] || sudo=sudo
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends $missing
fi
# The size row reads the release preset's chainer.exe, the one that ships. The bench preset
# uses the same toolchain; a bench folder configured before it did is configured afresh.
cmake --preset release >/dev/null
cmake --build --preset release
cmake --preset bench >/dev/null 2>&1 || cmake --preset bench --fresh >/dev/null
cmake --build --preset bench
build="$PWD/build/bench"
work="$build/work"
mkdir -p "$work"
scripts/make-prefix.sh "$build/wineprefix"
# The Wine server creates the sockets, so it must start inside the namespace: none of this
# prefix may be left running outside it.
WINEPREFIX="$build/wineprefix" wineserver -k 2>/dev/null || true

ns="chainer-bench-$$"
rows="$work/rows.tsv"
ip netns add "$ns"
trap 'ip netns delete "$ns" 2>/dev/null || true' EXIT
ip netns exec "$ns" ip link set lo up
ip netns exec "$ns" sh bench/run-rows.sh "$build" "$work" >"$rows"

echo
awk -F'\t' '
    { for (i = 1; i <= 6; i++) { cell[NR, i] = $i; if (length($i) > w[i]) w[i] = length($i) } }
    END {
        split("Row|Chainer|Reference, same run|Ratio|Aim|Verdict", head, "|")
        for (i = 1; i <= 6; i++) if (length(head[i]) > w[i]) w[i] = length(head[i])
        line(head); sep = ""
        for (i = 1; i <= 6; i++) { d[i] = sprintf("%" w[i] "s", ""); gsub(/ /, "-", d[i]) }
        line(d)
        for (r = 1; r <= NR; r++) { for (i = 1; i <= 6; i++) c[i] = cell[r, i]; line(c) }
    }
    function line(f,   i, s) { s = "|"; for (i = 1; i <= 6; i++) s = s sprintf(" %-" w[i] "s |", f[i]); print s }
' "$rows"
