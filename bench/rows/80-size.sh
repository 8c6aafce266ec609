# size: the stripped chainer.exe of the release preset, the one that ships, against the limit
# of the project's size check (tests/CheckSize.cmake: 350 KB, 358,400 bytes).
. "$(dirname "$0")/../lib.sh"
limit=358400
exe="$(dirname "$bench_dir")/build/release/chainer.exe"
size=$(stat -c %s "$exe" 2>/dev/null) || size=""
if [ -z "$size" ]; then
    emit "size, stripped chainer.exe" "failed" "-" "-" "< $limit bytes" "failed"
    exit 0
fi
bench_size=$(stat -c %s "$build/chainer.exe")
[ "$bench_size" = "$size" ] || echo "  size: the bench build's chainer.exe is $bench_size bytes, the release one $size" >&2
verdict=missed
[ "$size" -lt "$limit" ] && verdict=met
emit "size, stripped chainer.exe" "$size bytes" "-" "-" "< $limit bytes (350 KB)" "$verdict"
