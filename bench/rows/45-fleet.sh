# fleet rows: FLEET_CLIENTS (default 20) chainer processes started at the same moment in one
# prefix against one nginx on loopback that lets FLEET_CONNECTIONS (default 10) connections in
# at 4 MB/s each and answers 503 with "Retry-After: FLEET_RETRY_AFTER" (default 10) beyond
# them. Each client downloads a 32 MiB installer and accepts it by its MD5. Rows: the clients
# whose file was accepted (must be all), the whole time against the ideal (clients x size /
# the origin's bandwidth), the origin's requests per client, and the shortest gap between two
# requests of one client. With FLEET_BASELINE naming a chainer.exe of the retry rule before
# back-off (a build of an earlier commit), the same rows for it follow, for comparison.
. "$(dirname "$0")/../lib.sh"
clients=${FLEET_CLIENTS:-20}
connections=${FLEET_CONNECTIONS:-10}
retry_after=${FLEET_RETRY_AFTER:-10}
rate_mb=4
size=33554432
data="$work/fleet-data"
mkdir -p "$data"
file="$data/installer.bin"
[ "$(stat -c %s "$file" 2>/dev/null)" = $size ] || head -c $size /dev/urandom >"$file"
md5=$(md5sum "$file" | cut -d' ' -f1)

run="$work/fleet-nginx"
rm -rf "$run"
mkdir -p "$run"
port=$(free_port)
sed -e "s|@RUN@|$run|g" -e "s|@ROOT@|$data|g" -e "s|@PORT@|$port|g" -e "s|@RATE@|${rate_mb}m|g" \
    -e "s|@CONNECTIONS@|$connections|g" -e "s|@RETRY_AFTER@|$retry_after|g" \
    "$bench_dir/net/fleet.conf.in" >"$run/nginx.conf"
nginx -p "$run" -c "$run/nginx.conf" -e "$run/error.log" &
nginx_pid=$!
trap 'kill "$nginx_pid" 2>/dev/null; wait "$nginx_pid" 2>/dev/null' EXIT
for _ in 1 2 3 4 5 6 7 8 9 10; do
    curl -s -o /dev/null "http://127.0.0.1:$port/" && break
    sleep 0.2
done

fleet() {  # label chainer.exe
    label=$1
    : >"$run/access.log"
    kill -USR1 "$nginx_pid" 2>/dev/null || true
    pids=""
    for n in $(seq 1 "$clients"); do
        dir="$work/fleet-$n"
        rm -rf "$dir"
        mkdir -p "$dir"
        cp "$2" "$dir/setup.exe"
        # Never found, so always fetched; launching the random bytes then fails, which ends the run.
        { printf '\377\376'; printf '[GeneralOptions]\r\nOptions=q\r\nDownloadFolder=%s\r\n[PREREQUISITES]\r\nApp1=Big\r\n[App1]\r\nUrl=%s\r\nMD5=%s\r\nSearchType1=2\r\nSearchString1=HKCU\\Software\\ChainerBenchAbsent\\Version\r\nVerMin1=1.0\r\n[PREREQ_CHAINER]\r\nLogFile=fleet.log\r\n' \
            "$(winpath "$dir/dl" | tr / '\\')" "http://127.0.0.1:$port/installer.bin?client=$n" "$md5" |
            iconv -f UTF-8 -t UTF-16LE; } >"$dir/setup.ini"
    done
    start=$(date +%s.%N)
    for n in $(seq 1 "$clients"); do
        "$wine_exec" "$work/fleet-$n/setup.exe" >/dev/null 2>&1 &
        pids="$pids $!"
    done
    for pid in $pids; do wait "$pid" || true; done
    end=$(date +%s.%N)
    accepted=0
    for n in $(seq 1 "$clients"); do
        tr -d '\0' <"$work/fleet-$n/fleet.log" 2>/dev/null | grep -q "Downloaded file was accepted." && accepted=$((accepted + 1))
    done
    ideal=$(awk -v n="$clients" -v s=$size -v c="$connections" -v r=$rate_mb 'BEGIN { print n * s / (c * r * 1048576) }')
    total=$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')
    emit "fleet $label, files accepted" "$accepted of $clients" "$clients of $clients" "-" "all" \
        "$([ "$accepted" = "$clients" ] && echo met || echo missed)"
    emit "fleet $label, whole time" "$(fmt_seconds "$total")" "$(fmt_seconds "$ideal") ideal" \
        "$(awk -v t="$total" -v i="$ideal" 'BEGIN { printf "%.2fx", t / i }')" "-" "-"
    requests=$(grep -c . "$run/access.log" || true)
    emit "fleet $label, requests per client" "$(awk -v r="$requests" -v n="$clients" 'BEGIN { printf "%.2f", r / n }')" \
        "1" "-" "-" "-"
    # The shortest gap between two requests of one client; none when no client asked twice.
    gap=$(awk '{ printf "%s %.3f\n", $3, $1 - $2 }' "$run/access.log" | sort -k1,1n -k2,2n |
        awk '$1 == last { g = $2 - t; if (min == "" || g < min) min = g } { last = $1; t = $2 }
        END { if (min == "") print "-"; else printf "%.2f s", min }')
    emit "fleet $label, shortest gap between attempts" "$gap" "Retry-After $retry_after s" "-" ">= $retry_after s" \
        "$(echo "$gap" | awk -v r="$retry_after" '{ if ($1 == "-") print "-"; else print ($1 >= r ? "met" : "missed") }')"
    for n in $(seq 1 "$clients"); do rm -rf "$work/fleet-$n"; done
}

fleet "back-off" "$build/chainer.exe"
[ -n "${FLEET_BASELINE:-}" ] && [ -f "$FLEET_BASELINE" ] && fleet "old retry rule" "$FLEET_BASELINE" | info_only
rm -f "$file"
