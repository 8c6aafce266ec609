# download rows: 256 MiB from nginx on loopback through the chainer's transfer engine
# (bench/download/TransferBench.cpp), against curl on links limited to 40 MB/s and to 120 MB/s
# (a gigabit office network), and on the unlimited one against the plain synchronous WinINet
# loop reading into the engine's 51200-byte buffer (the same loop with 4 MiB and curl printed
# beside it). Then the whole process: chainer.exe downloading 256 MiB at 40 MB/s and accepting
# it by its MD5, start to exit, against curl followed by md5sum of its file. A transfer whose
# file differs from the served one fails its row.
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
curl_seconds() {  # url
    seconds=$(median_seconds curl -s -o "$out" "$1")
    cmp -s "$out" "$file" || seconds=failed
    echo "$seconds"
}

c=$(chainer_download "$limited_url/256M.bin")
r=$(curl_seconds "$limited_url/256M.bin")
throughput_row "download, 40 MB/s link, 256 MiB" "$(fmt_seconds "$c") transfer engine" \
    "$(fmt_seconds "$r") curl, limit_rate 40m" "$c" "$r" 0.95

c=$(chainer_download "$gigabit_url/256M.bin")
r=$(curl_seconds "$gigabit_url/256M.bin")
throughput_row "download, gigabit link, 256 MiB" "$(fmt_seconds "$c") transfer engine" \
    "$(fmt_seconds "$r") curl, limit_rate 120m" "$c" "$r" 0.95

c=$(chainer_download "$fast_url/256M.bin")
loop=$(median_seconds "$wine_exec" "$build/WinInetReadLoop.exe" "$fast_url/256M.bin" "$(winpath "$out")" 50)
cmp -s "$out" "$file" || loop=failed
big=$(median_seconds "$wine_exec" "$build/WinInetReadLoop.exe" "$fast_url/256M.bin" "$(winpath "$out")")
curl_fast=$(curl_seconds "$fast_url/256M.bin")
throughput_row "download, unlimited, 256 MiB" "$(fmt_seconds "$c") transfer engine" \
    "$(fmt_seconds "$loop") WinINet loop, 51200 B (4 MiB $(fmt_seconds "$big"), curl $(fmt_seconds "$curl_fast"))" \
    "$c" "$loop" 0.9
rm -f "$out" "$out.part"

# The whole process: a silent run whose one prerequisite is never found, downloaded over plain
# HTTP and accepted by its MD5; launching the random bytes then fails and so does the final
# check (exit code 1), which ends the run. The log shows the acceptance.
md5=$(md5sum "$file" | cut -d' ' -f1)
run="$work/check-run"
rm -rf "$run"
mkdir -p "$run"
cp "$build/chainer.exe" "$run/setup.exe"
# The configuration is UTF-16 with its byte-order mark.
{ printf '\377\376'; printf '[GeneralOptions]\r\nOptions=q\r\nDownloadFolder=%s\r\n[PREREQUISITES]\r\nApp1=Big\r\n[App1]\r\nUrl=%s\r\nMD5=%s\r\nSearchType1=2\r\nSearchString1=HKCU\\Software\\ChainerBenchAbsent\\Version\r\nVerMin1=1.0\r\n[PREREQ_CHAINER]\r\nLogFile=check.log\r\n' \
    "$(winpath "$run/dl" | tr / '\\')" "$limited_url/256M.bin" "$md5" | iconv -f UTF-8 -t UTF-16LE; } >"$run/check.ini"
prepare="sh -c 'rm -rf $run/dl $run/check.log; cp $run/check.ini $run/setup.ini'"
ignore_exit=1
c=$(median_seconds "$wine_exec" "$run/setup.exe")
ignore_exit=""
prepare=""
tr -d '\0' <"$run/check.log" 2>/dev/null | grep -q "Downloaded file was accepted." || c=failed
r=$(median_seconds "sh -c 'curl -s -o $out $limited_url/256M.bin && md5sum $out'")
throughput_row "download and check, whole process" "$(fmt_seconds "$c") chainer.exe, 40 MB/s + MD5" \
    "$(fmt_seconds "$r") curl, then md5sum" "$c" "$r" 1.0
rm -rf "$run" "$out"
