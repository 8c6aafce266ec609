#!/bin/sh
# Builds the release chainer and runs it under Wine on the bundled sample package.
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh demo
cmake --preset release >/dev/null
cmake --build --preset release
scripts/make-prefix.sh "$PWD/build/release/wineprefix"
package="$PWD/build/release/sample-package"
rm -rf "$package"
mkdir -p "$package"
cp sample/package/setup.ini "$package/setup.ini"
cp build/release/sample/SampleInstaller.exe "$package/"
cp build/release/chainer.exe "$package/setup.exe"
set +e
build/release/wine-exec "$package/setup.exe"
rc=$?
set -e
[ "$rc" = 255 ] && shown="255 (-1: a reboot is pending)" || shown="$rc"
echo "chainer exit code: $shown"
if [ -f "$package/setup.log" ]; then
    echo "--- log ($package/setup.log) ---"
    iconv -f UTF-16 -t UTF-8 "$package/setup.log" | tr -d '\r'
fi
if [ -f "$package/setup-result.json" ]; then
    echo "--- result file ($package/setup-result.json) ---"
    cat "$package/setup-result.json"
fi
