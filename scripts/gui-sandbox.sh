#!/bin/sh
# Runs the GUI tests: the chainer's windows on a virtual X server (xvfb-run, which stops its
# server when it ends), in a throwaway copy of the test prefix whose wineboot.exe is the
# recording installer, so that a restart answered with Yes is written down instead of carried
# out. Everything runs at 96 DPI, then the screenshot cases once more at 144 DPI. Screenshots
# are kept in BUILD_DIR/gui-artefacts/<prefix name> (the prefixes of the test command's OS matrix
# run side by side). Cases that download need the network test servers (ctest fixture
# net_servers, inside scripts/in-netns.sh): the copy is named like the prefix it was made from,
# so that the tests find that prefix's fixture folder, and trusts its test CA.
#   gui-sandbox.sh BUILD_DIR [GTEST_FILTER]    (the filter picks cases of both binaries)
set -eu
build=$(cd "$1" && pwd)
if [ -z "${CHAINER_IN_XVFB:-}" ]; then
    exec env CHAINER_IN_XVFB=1 xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
unitFilter=${2:-*}
e2eFilter=${2:-Gui*}
source_prefix=${CHAINER_WINEPREFIX:-$build/wineprefix}
source_name=$(basename "$source_prefix")
work=$(mktemp -d)
export WINEPREFIX="$work/$source_name" WINEDEBUG=-all
cleanup() {
    wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
"$(dirname "$0")/copy-prefix.sh" "$source_prefix" "$WINEPREFIX"
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;wineboot.exe=n"
wineserver -p
# The session (and Wine's desktop, which must see the display) comes up before the recorder
# takes wineboot's place.
wine cmd /c exit >/dev/null 2>&1 </dev/null
cp "$build/RecordingInstaller.exe" "$WINEPREFIX/drive_c/windows/system32/wineboot.exe"
# There is no window manager: unmanaged windows get their frame and caption drawn by Wine.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 </dev/null
# The running source prefix's server may not have saved the servers' CA yet when it was copied.
fixture="$build/netfixture-$source_name"
if [ -f "$fixture/ca.reg" ]; then
    wine reg import "$fixture/ca.reg" >/dev/null 2>&1 </dev/null
fi
artefacts="$build/gui-artefacts/$source_name"
# The error report dialog's pictures (scripts/error-dialog-sandbox.sh) share the folder.
if [ -d "$artefacts" ]; then find "$artefacts" -name "*.png" ! -name "error-report-dialog-*" -delete; fi
mkdir -p "$artefacts"
export CHAINER_GUI=1 CHAINER_GUI_SANDBOX=1 CHAINER_REBOOT_SANDBOX=1 CHAINER_WINEPREFIX="$WINEPREFIX" \
    CHAINER_EXTRA_DLLOVERRIDES="wineboot.exe=n" CHAINER_GUI_ARTEFACTS="$artefacts"
status=0
"$build/wine-exec" "$build/unit_ui.exe" --gtest_filter="$unitFilter" || status=1
"$build/wine-exec" "$build/e2e_tests.exe" --gtest_filter="$e2eFilter" || status=1
# Wine reads the screen's DPI from here when a process starts.
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1 </dev/null
"$build/wine-exec" "$build/unit_ui.exe" --gtest_filter='*Screenshot*' || status=1
"$build/wine-exec" "$build/e2e_tests.exe" --gtest_filter='Gui*Screenshot*' || status=1
ls "$artefacts"
exit $status
