# MD5 row: ComputeFileMd5 of a 1 GiB file (bench/download/TransferBench.cpp) against md5sum of
# the same file; a digest that differs from md5sum's fails the row.
# memory row: the peak working set of the process that downloads 1 GiB from nginx on loopback
# through the transfer engine and then digests it, once. Under Wine the process already holds
# about 14 MB before its first line runs, so the aim is taken on the growth above that; the
# same run over 1 MiB is the reference (streaming: the peak must not grow with the file).
. "$(dirname "$0")/../lib.sh"
. "$(dirname "$0")/../net/nginx.sh"
data="$work/data"
mkdir -p "$data"
file="$data/1G.bin"
[ "$(stat -c %s "$file" 2>/dev/null)" = 1073741824 ] || head -c 1073741824 /dev/urandom >"$file"
small="$data/1M.bin"
[ "$(stat -c %s "$small" 2>/dev/null)" = 1048576 ] || head -c 1048576 /dev/urandom >"$small"

expected=$(md5sum "$file" | cut -d' ' -f1)
c=$(median_seconds "$wine_exec" "$build/TransferBench.exe" md5 "$(winpath "$file")")
[ "$(win "$build/TransferBench.exe" md5 "$(winpath "$file")" | field md5)" = "$expected" ] || c=failed
sum=$(median_seconds md5sum "$file")
throughput_row "MD5 of 1 GiB" "$(fmt_seconds "$c") ComputeFileMd5" "$(fmt_seconds "$sum") md5sum" "$c" "$sum" 0.9

start_nginx "$data"
out="$work/memory.out"
mb() { awk -v b="$1" 'BEGIN { printf "%.1f MB", b / 1048576 }'; }
rm -f "$out" "$out.part"
big=$(win "$build/TransferBench.exe" download "$fast_url/1G.bin" "$(winpath "$out")" md5)
rm -f "$out" "$out.part"
little=$(win "$build/TransferBench.exe" download "$fast_url/1M.bin" "$(winpath "$out")" md5)
rm -f "$out"
peak=$(echo "$big" | field peak_working_set)
entry=$(echo "$big" | field start_working_set)
ref=$(echo "$little" | field peak_working_set)
if [ "$(echo "$big" | field md5)" != "$expected" ] || [ -z "$peak" ] || [ -z "$entry" ] || [ -z "$ref" ]; then
    emit "memory, 1 GiB download + MD5" "failed" "-" "-" "< 16 MB above entry" "failed"
else
    growth=$((peak - entry))
    verdict=missed
    [ "$growth" -lt 16777216 ] && verdict=met
    emit "memory, 1 GiB download + MD5" "$(mb "$peak") peak, $(mb "$growth") above entry" \
        "$(mb "$ref") peak for 1 MiB" "$(awk -v a="$peak" -v b="$ref" 'BEGIN { printf "%.2fx", a / b }')" \
        "< 16 MB above entry" "$verdict"
fi
