# size: the stripped release chainer.exe (the bench build is the release build).
. "$(dirname "$0")/../lib.sh"
limit=350000
size=$(stat -c %s "$build/chainer.exe")
verdict=missed
[ "$size" -lt "$limit" ] && verdict=met
emit "size, stripped chainer.exe" "$size bytes" "-" "-" "< $limit bytes" "$verdict"
