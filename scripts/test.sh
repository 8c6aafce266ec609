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
# The Wine tests run in a network namespace that has only loopback (scripts/in-netns.sh), with
# one persistent Wine server for the whole run so that every test starts warm. Wine makes its
# sockets in the server, so the server must start inside the namespace: one that the build's
# test discovery left running outside is ended first.
export WINEPREFIX="$PWD/build/debug/wineprefix"
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
scripts/in-netns.sh sh -c 'wineserver -p && ctest --preset debug; rc=$?; wineserver -k 2>/dev/null; exit $rc'
# The decision modules once more, built by the host compiler under the sanitizers.
cmake --preset native >/dev/null
cmake --build --preset native
ctest --preset native
