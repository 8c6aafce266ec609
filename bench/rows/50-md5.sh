# MD5 and memory rows, the reference side: md5sum of a 1 GiB file. The chainer's digest and
# its download are being built; until then the rows are pending.
. "$(dirname "$0")/../lib.sh"
data="$work/data"
mkdir -p "$data"
file="$data/1G.bin"
[ "$(stat -c %s "$file" 2>/dev/null)" = 1073741824 ] || head -c 1073741824 /dev/urandom >"$file"
sum=$(median_seconds md5sum "$file")
pending_row "MD5 of 1 GiB" "$(fmt_seconds "$sum") md5sum" ">= 0.9x md5sum"
emit "memory, 1 GiB download + MD5" "pending" "-" "-" "< 16 MB peak" "pending"
