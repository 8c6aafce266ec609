#!/bin/sh
# Builds everything (release and debug with the tests) and runs every test under Wine.
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
echo "release chainer.exe: $(stat -c %s build/release/chainer.exe) bytes"
cmake --preset debug >/dev/null
cmake --build --preset debug
# One persistent Wine server for the whole run makes every test start warm. A server that
# the build's test discovery left running refuses a second one; it serves just as well.
export WINEPREFIX="$PWD/build/debug/wineprefix"
wineserver -p 2>/dev/null || true
trap 'WINEPREFIX="$PWD/build/debug/wineprefix" wineserver -k 2>/dev/null || true' EXIT
ctest --preset debug
# The unattended guarantee: the end-to-end cases once more on a virtual display, where a window
# would really appear; a silent run fails its test when the chainer's process shows one. A Wine
# session keeps the display (or the lack of one) it started with, so this pass gets its own.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
xvfb-run -a -s "-screen 0 1024x768x24" sh -c 'wineserver -p && CHAINER_GUI=1 E2E_WATCH_WINDOWS=1 \
    ctest --test-dir build/debug -R "^e2e_tests\." --output-on-failure; status=$?; wineserver -k; exit $status'
# The decision modules once more, built by the host compiler under the sanitizers.
cmake --preset native >/dev/null
cmake --build --preset native
ctest --preset native
# Every libFuzzer target for a few seconds from its seeds; scripts/fuzz.sh SECONDS runs them longer.
scripts/fuzz.sh 5
