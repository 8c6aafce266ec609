#!/bin/sh
# An offline machine installing from a layout:  offline-layout.sh BUILD_DIR
# First, in the test namespace with the servers (ctest fixture net_servers), a layout of
# http, https and FTP downloads is made onto a medium folder of its own, its configuration
# pointing the downloads beside the chainer. Then a throwaway copy of the prefix runs the
# medium's chainer in a fresh network namespace that has only loopback and no server at all,
# with a wineserver of its own started in there: it must install every prerequisite from the
# medium. Both steps are cases of e2e_net, which skip unless CHAINER_OFFLINE_MEDIUM names the
# medium.
set -eu
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
prefix=${CHAINER_WINEPREFIX:-$build/wineprefix}
medium=$(mktemp -d "$build/offline-medium.XXXXXX")
work=$(mktemp -d)
copy="$work/$(basename "$prefix")"
cleanup() {
    if [ -d "$copy" ]; then WINEPREFIX="$copy" wineserver -k 2>/dev/null || true; fi
    rm -rf "$work" "$medium"
}
trap cleanup EXIT
CHAINER_OFFLINE_MEDIUM="Z:$(printf '%s' "$medium" | tr / '\\')"
export CHAINER_OFFLINE_MEDIUM
CHAINER_WINEPREFIX="$prefix" "$build/wine-exec" "$build/e2e_net.exe" --gtest_filter=OfflineLayoutTest.LaysOutTheMedium
"$here/copy-prefix.sh" "$prefix" "$copy"
export CHAINER_WINEPREFIX="$copy" WINEPREFIX="$copy" build
"$here/in-netns.sh" sh -c 'wineserver -p && "$build/wine-exec" "$build/e2e_net.exe" \
    --gtest_filter=OfflineLayoutTest.InstallsFromTheMediumWithNoServer; rc=$?; wineserver -k; exit $rc'
