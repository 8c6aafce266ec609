# download rows, the reference side: 256 MiB from nginx on loopback, through curl on the link
# limited to 40 MB/s and through the plain synchronous WinINet loop on the unlimited one. The
# chainer's side needs its transfer engine; until then those rows are pending.
. "$(dirname "$0")/../lib.sh"
. "$(dirname "$0")/../net/nginx.sh"
data="$work/data"
mkdir -p "$data"
file="$data/256M.bin"
[ "$(stat -c %s "$file" 2>/dev/null)" = 268435456 ] || head -c 268435456 /dev/urandom >"$file"
start_nginx "$data"
out="$work/download.out"

curl_limited=$(median_seconds curl -s -o "$out" "$limited_url/256M.bin")
pending_row "download, fast link 256 MiB" "$(fmt_seconds "$curl_limited") curl, limit_rate 40m" ">= 0.95x curl"

loop=$(median_seconds "$wine_exec" "$build/WinInetReadLoop.exe" "$fast_url/256M.bin" "$(winpath "$out")")
curl_fast=$(median_seconds curl -s -o "$out" "$fast_url/256M.bin")
pending_row "download, unlimited 256 MiB" "$(fmt_seconds "$loop") WinINet loop (curl $(fmt_seconds "$curl_fast"))" \
    ">= 0.9x loop"
rm -f "$out"
