# download rows: 256 MiB from nginx on loopback through the chainer's transfer engine
# (bench/download/TransferBench.cpp), against curl on the link limited to 40 MB/s and against
# the plain synchronous WinINet loop on the unlimited one. A transfer whose file differs from
# the served one fails its row.
. "$(dirname "$0")/../lib.sh"
. "$(dirname "$0")/../net/nginx.sh"
data="$work/data"
mkdir -p "$data"
file="$data/256M.bin"
[ "$(stat -c %s "$file" 2>/dev/null)" = 268435456 ] || head -c 268435456 /dev/urandom >"$file"
start_nginx "$data"
out="$work/download.out"
# A partial file left by a broken run would be resumed, not fetched.
chainer_download() {  # url; the median seconds, or "failed" when the file is not the served one
    prepare="rm -f $out $out.part"
    seconds=$(median_seconds "$wine_exec" "$build/TransferBench.exe" download "$1" "$(winpath "$out")")
    prepare=""
    cmp -s "$out" "$file" || seconds=failed
    echo "$seconds"
}

c=$(chainer_download "$limited_url/256M.bin")
curl_limited=$(median_seconds curl -s -o "$out" "$limited_url/256M.bin")
throughput_row "download, fast link 256 MiB" "$(fmt_seconds "$c") transfer engine" \
    "$(fmt_seconds "$curl_limited") curl, limit_rate 40m" "$c" "$curl_limited" 0.95

c=$(chainer_download "$fast_url/256M.bin")
loop=$(median_seconds "$wine_exec" "$build/WinInetReadLoop.exe" "$fast_url/256M.bin" "$(winpath "$out")")
curl_fast=$(median_seconds curl -s -o "$out" "$fast_url/256M.bin")
throughput_row "download, unlimited 256 MiB" "$(fmt_seconds "$c") transfer engine" \
    "$(fmt_seconds "$loop") WinINet loop (curl $(fmt_seconds "$curl_fast"))" "$c" "$loop" 0.9
rm -f "$out" "$out.part"
