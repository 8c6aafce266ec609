# start-up: the sample package's second run (silent, finds its one prerequisite, logs), start
# to exit, against a program with the chainer's imports and resources that only starts COM.
. "$(dirname "$0")/../lib.sh"
package="$work/sample-package"
rm -rf "$package"
mkdir -p "$package"
src=$(dirname "$bench_dir")
cp "$src/sample/package/setup.ini" "$package/setup.ini"
cp "$build/sample/SampleInstaller.exe" "$package/"
cp "$build/chainer.exe" "$package/setup.exe"
win "$package/setup.exe" >/dev/null 2>&1 || true  # the first run installs the sample runtime

c=$(median_seconds "$wine_exec" "$package/setup.exe")
r=$(median_seconds "$wine_exec" "$build/ComFloor.exe")
time_row "start-up, sample second run" "$(fmt_seconds "$c") chainer" "$(fmt_seconds "$r") CoInitialize only" "$c" "$r" 1.2

"$wine_exec" reg delete 'HKCU\Software\Vandrel Sample' /f >/dev/null 2>&1 || true
rm -rf "$package"
