#!/bin/sh
# Runs the tests that need a display (named Gui*) on their own X server (Xvfb, started and
# stopped by xvfb-run) in a throwaway copy of the test prefix, so that windows and the
# clipboard of other tests never meet them. There is no window manager: the tests drive the
# windows with messages. A test that wants a screenshot leaves NAME.request in the folder that
# CHAINER_SCREENSHOT_REQUESTS names (one per run: the prefixes of the test command's OS matrix run
# side by side); this script answers with BUILD_DIR/gui-artefacts/<prefix name>/NAME.png (ImageMagick's import)
# and NAME.request.done. The whole pass runs on a screen of each size of CHAINER_SCREENS (by
# default "1024x768 1024x600"), at each DPI; the tests name their pictures after CHAINER_SCREEN.
# Fails unless at least one test ran and every test passed.
#   gui-sandbox.sh BUILD_DIR TEST_BINARY
set -eu
build=$1
binary=$2
work=$(mktemp -d)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all
cleanup() {
    wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
"$(dirname "$0")/copy-prefix.sh" "${CHAINER_WINEPREFIX:-$build/wineprefix}" "$WINEPREFIX"
requests="$work/requests"
mkdir -p "$requests"
shots="$build/gui-artefacts/$(basename "${CHAINER_WINEPREFIX:-$build/wineprefix}")"
mkdir -p "$shots"
cat >"$work/run.sh" <<'SCRIPT'
#!/bin/sh
build=$1
binary=$2
requests=$3
shots=$4
screen=$5
run_tests() {
    CHAINER_GUI=1 CHAINER_SCREENSHOTS=1 CHAINER_SCREEN="$screen" CHAINER_SCREENSHOT_REQUESTS="$requests" "$build/wine-exec" "$build/$binary" \
        --gtest_filter='Gui*'
}
# At 96 DPI, then once more at 144 (Wine reads the DPI when a process starts). The next screen's
# session must start at 96 again: Wine's desktop keeps the DPI it started with, and windows of
# programs at another DPI than their desktop's are placed and sized wrongly.
( run_tests && wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1 </dev/null &&
  run_tests; passed=$?
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1 </dev/null
  exit $passed ) &
tests=$!
while kill -0 "$tests" 2>/dev/null; do
    for request in "$requests"/*.request; do
        [ -f "$request" ] || continue
        name=$(basename "${request%.request}")
        # The request names the X window to take (empty: the whole screen).
        window=$(cat "$request"); [ -n "$window" ] || window=root
        if command -v import >/dev/null 2>&1; then import -window "$window" "$shots/$name.png" || true; fi
        rm -f "$request"
        touch "$request.done"
    done
    sleep 0.2
done
wait "$tests"
SCRIPT
for screen in ${CHAINER_SCREENS:-1024x768 1024x600}; do
    status=0
    CHAINER_WINEPREFIX="$WINEPREFIX" xvfb-run -a -s "-screen 0 ${screen}x24" sh "$work/run.sh" "$build" "$binary" \
        "$requests" "$shots" "$screen" >"$work/out" 2>&1 || status=$?
    echo "=== screen $screen"
    cat "$work/out"
    [ "$status" = 0 ] || exit "$status"
    grep -Eq '^\[  PASSED  \] [1-9][0-9]* test' "$work/out" || { echo "no test ran" >&2; exit 1; }
    ! grep -q '^\[  SKIPPED \]' "$work/out" || { echo "a test was skipped" >&2; exit 1; }
    # Each screen starts a session of its own, after this one's server has saved the registry.
    timeout 60 wineserver -w 2>/dev/null || wineserver -k 2>/dev/null || true
done
