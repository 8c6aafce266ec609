#!/bin/sh
# Builds everything (release and debug with the tests) and runs every test under Wine, once
# in each prefix of the OS matrix, then the decision modules natively under the sanitizers.
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh
build=build/debug
# The OS matrix: the build's own prefix (Windows 7 SP1, 64-bit), one that reports Windows 10
# and a 32-bit system. The build makes the first; the other two boot while the builds run.
matrix="wineprefix wineprefix-win10 wineprefix-win32"
mkdir -p "$build"
scripts/make-prefix.sh "$build/wineprefix-win10" win10 >"$build/wineprefix-win10.log" 2>&1 &
win10_boot=$!
scripts/make-prefix.sh "$build/wineprefix-win32" win32 >"$build/wineprefix-win32.log" 2>&1 &
win32_boot=$!
stop_servers() {
    for prefix in $matrix; do
        [ -d "$PWD/$build/$prefix" ] && WINEPREFIX="$PWD/$build/$prefix" wineserver -k 2>/dev/null || true
    done
}
trap stop_servers EXIT

cmake --preset release >/dev/null
cmake --build --preset release
echo "release chainer.exe: $(stat -c %s build/release/chainer.exe) bytes"
cmake --preset debug >/dev/null
cmake --build --preset debug
# The native build comes before the Wine tests: the checker agreement test runs its checker.
cmake --preset native >/dev/null
cmake --build --preset native
wait $win10_boot || { cat "$build/wineprefix-win10.log"; exit 1; }
wait $win32_boot || { cat "$build/wineprefix-win32.log"; exit 1; }

# One prefix's run of the Wine tests, in a network namespace of its own that has only loopback
# (scripts/in-netns.sh), so that nothing a test looks up can leave the machine.
# CHAINER_WINEPREFIX is what wine-exec (and so every test) runs in. One persistent Wine server
# per prefix makes every test start warm. Wine makes its sockets in the server, so the server
# must start inside the namespace: one that the build's test discovery left running outside is
# ended first.
jobs=${CHAINER_TEST_JOBS:-4}
export jobs
# In the first prefix every end-to-end run also writes a result file, which is checked against
# the schema, its exit code and its log (E2E_RESULT_FILES, tests/e2e/Harness.h); the other two
# run the fixtures as they are, without one.
run_in_prefix() {
    CHAINER_WINEPREFIX="$PWD/$build/$1"
    WINEPREFIX="$CHAINER_WINEPREFIX"
    export CHAINER_WINEPREFIX WINEPREFIX
    if [ "$1" = wineprefix ]; then E2E_RESULT_FILES=1; export E2E_RESULT_FILES; fi
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    scripts/in-netns.sh sh -c 'wineserver -p && ctest --preset debug -j "$jobs"; rc=$?; wineserver -k 2>/dev/null; exit $rc' \
        >"$build/ctest-$1.log" 2>&1
}

# The prefixes share no state, so their runs go side by side.
pids=""
for prefix in $matrix; do
    (run_in_prefix "$prefix") &
    pids="$pids $!"
done
failed=""
set -- $matrix
for pid in $pids; do
    if wait "$pid"; then
        echo "== $1: $(grep -E 'tests passed' "$build/ctest-$1.log")"
    else
        cat "$build/ctest-$1.log"
        failed="$failed $1"
    fi
    shift
done
[ -z "$failed" ] || { echo "Wine tests failed in:$failed"; exit 1; }

# The unattended guarantee: the end-to-end cases once more on a virtual display, where a window
# would really appear; a silent run fails its test when the chainer's process shows one. A Wine
# session keeps the display (or the lack of one) it started with, so this pass gets its own.
CHAINER_WINEPREFIX="$PWD/$build/wineprefix"
WINEPREFIX="$CHAINER_WINEPREFIX"
export CHAINER_WINEPREFIX WINEPREFIX
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
scripts/in-netns.sh xvfb-run -a -s "-screen 0 1024x768x24" sh -c 'wineserver -p && CHAINER_GUI=1 E2E_WATCH_WINDOWS=1 \
    ctest --test-dir build/debug -R "^e2e_(tests|net)\." --output-on-failure >build/debug/ctest-watch.log 2>&1; status=$?; \
    wineserver -k; exit $status' || { cat "$build/ctest-watch.log"; echo "the watched end-to-end pass failed"; exit 1; }
echo "== watched end-to-end pass: $(grep -E 'tests passed' "$build/ctest-watch.log")"

# The decision modules once more, built by the host compiler under the sanitizers.
ctest --preset native
# Every libFuzzer target for a few seconds from its seeds; scripts/fuzz.sh SECONDS runs them longer.
scripts/fuzz.sh 5
