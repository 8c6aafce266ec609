# Sourced by the download rows: starts nginx on two free loopback ports over a folder, and
# stops it again (by its process id) when the row script ends.
#   start_nginx ROOT  sets limited_url (40 MB/s), gigabit_url (120 MB/s) and fast_url (no
#   limit), without the file name
start_nginx() {
    run="$work/nginx"
    rm -rf "$run"
    mkdir -p "$run"
    limited_port=$(free_port)
    fast_port=$(free_port)
    gigabit_port=$(free_port)
    sed -e "s|@GIGABIT_PORT@|$gigabit_port|g" -e "s|@RUN@|$run|g" -e "s|@ROOT@|$1|g" -e "s|@LIMITED_PORT@|$limited_port|g" -e "s|@FAST_PORT@|$fast_port|g" \
        "$bench_dir/net/nginx.conf.in" >"$run/nginx.conf"
    nginx -p "$run" -c "$run/nginx.conf" -e "$run/error.log" &
    nginx_pid=$!
    trap 'kill "$nginx_pid" 2>/dev/null; wait "$nginx_pid" 2>/dev/null' EXIT
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        curl -s -o /dev/null "http://127.0.0.1:$fast_port/" && break
        sleep 0.2
    done
    limited_url="http://127.0.0.1:$limited_port"
    fast_url="http://127.0.0.1:$fast_port"
    gigabit_url="http://127.0.0.1:$gigabit_port"
}
