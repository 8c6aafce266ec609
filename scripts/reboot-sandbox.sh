#!/bin/sh
# Runs the end-to-end reboot tests in a throwaway copy of the test prefix whose wineboot.exe
# is the recording test installer: under Wine a forced restart request starts
# "<system folder>\wineboot.exe --kill", which would end every process of the prefix. With
# the recorder in its place the request is written down and the chainer finishes its run.
#   reboot-sandbox.sh BUILD_DIR [gtest arguments]
# The cases run in a copy of CHAINER_WINEPREFIX when it is set (the test command's matrix),
# otherwise of the build's prefix; CHAINER_REBOOT_FILTER replaces the case filter.
set -eu
build=$1
shift
source_prefix=${CHAINER_WINEPREFIX:-$build/wineprefix}
work=$(mktemp -d)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all
cleanup() {
    wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
"$(dirname "$0")/copy-prefix.sh" "$source_prefix" "$WINEPREFIX"
# Wine runs its builtin wineboot whatever file lies there unless told to prefer the file.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;wineboot.exe=n"
unset DISPLAY
wineserver -p
# The session must be up before the recorder takes wineboot's place, or every start hangs
# waiting for the prefix to initialise.
wine cmd /c exit >/dev/null 2>&1 </dev/null
cp "$build/RecordingInstaller.exe" "$WINEPREFIX/drive_c/windows/system32/wineboot.exe"
# Every listed case must run and pass: a skipped case, or a filter that matches nothing, fails.
run() {
    CHAINER_REBOOT_SANDBOX=1 CHAINER_WINEPREFIX="$WINEPREFIX" CHAINER_EXTRA_DLLOVERRIDES="wineboot.exe=n" \
        "$build/wine-exec" "$build/e2e_tests.exe" --gtest_filter="${CHAINER_REBOOT_FILTER:-Reboot*}" "$@"
}
listed=$(run --gtest_list_tests | grep -c '^  ' || true)
status=0
run "$@" >"$work/out" || status=$?
cat "$work/out"
passed=$(grep -c '^\[       OK \]' "$work/out" || true)
if [ $status -ne 0 ] || [ "$listed" -eq 0 ] || [ "$passed" -ne "$listed" ] || grep -q '^\[  SKIPPED \]' "$work/out"; then
    echo "reboot-sandbox: $passed of $listed listed cases ran and passed" >&2
    exit 1
fi
