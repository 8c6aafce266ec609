# Helpers of the row scripts under bench/rows/, sourced by bench/run-rows.sh.
# Every row is one line of six tab-separated fields on stdout:
#   row, chainer's figure, reference's figure, ratio, aim, verdict
# Anything else a row script has to say goes to stderr.

build=${BENCH_BUILD:?}
work=${BENCH_WORK:?}
bench_dir=${BENCH_DIR:?}
runs=${BENCH_RUNS:-5}
wine_exec="$build/wine-exec"

emit() { printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$@"; }

# Median wall time in seconds of a command over $runs runs (one warm-up run first); the
# command of $prepare, when set, runs before each of them; with $ignore_exit set, a command's
# exit code does not fail the measurement. Paths hold no blanks.
median_seconds() {
    json=$(mktemp)
    set -- --style none --runs "$runs" --warmup 1 --shell none --export-json "$json" ${prepare:+--prepare "$prepare"} ${ignore_exit:+--ignore-failure} -- "$*"
    hyperfine "$@" >/dev/null 2>&1 || { rm -f "$json"; echo "failed"; return 0; }
    jq -r '.results[0].median' "$json"
    rm -f "$json"
}

# Figures are printed to three significant places.
fmt_seconds() { awk -v s="$1" 'BEGIN { if (s == "failed") { print s; exit } if (s < 1) printf "%.1f ms", s * 1000; else printf "%.2f s", s }'; }
fmt_ms() { awk -v m="$1" 'BEGIN { if (m >= 1000) printf "%.2f s", m / 1000; else printf "%.1f ms", m }'; }

# A row where smaller is better: ratio = chainer / reference, met when ratio <= limit.
time_row() {  # name chainer_text reference_text chainer_value reference_value limit
    awk -v n="$1" -v c="$2" -v r="$3" -v cv="$4" -v rv="$5" -v lim="$6" 'BEGIN {
        if (cv == "failed" || rv == "failed" || rv == 0) { printf "%s\t%s\t%s\t-\t<= %sx\tfailed\n", n, c, r, lim; exit }
        ratio = cv / rv
        printf "%s\t%s\t%s\t%.2fx\t<= %sx\t%s\n", n, c, r, ratio, lim, (ratio <= lim ? "met" : "missed") }'
}

# A row where the chainer must keep up with the reference's throughput on the same bytes:
# ratio = reference time / chainer time, met when ratio >= limit.
throughput_row() {  # name chainer_text reference_text chainer_seconds reference_seconds limit
    awk -v n="$1" -v c="$2" -v r="$3" -v cv="$4" -v rv="$5" -v lim="$6" 'BEGIN {
        if (cv == "failed" || rv == "failed" || cv == 0) { printf "%s\t%s\t%s\t-\t>= %sx\tfailed\n", n, c, r, lim; exit }
        ratio = rv / cv
        printf "%s\t%s\t%s\t%.2fx\t>= %sx\t%s\n", n, c, r, ratio, lim, (ratio >= lim ? "met" : "missed") }'
}

# Filters a row into one printed for information: its ratio stays, without aim or verdict.
info_only() { awk -F'\t' 'BEGIN { OFS = "\t" } { $5 = "-"; $6 = "-"; print }'; }

# Runs a Windows program of the bench build in the bench prefix; its output on stdout.
win() { "$wine_exec" "$@"; }

# The value of "name=value" in a program's output.
field() { sed -n "s/^$1=//p" | tr -d '\r'; }

# A Linux path as Wine sees it (Z: is the Linux root). Forward slashes, because hyperfine
# would read backslashes in a command as escapes.
winpath() { printf 'Z:%s' "$1"; }

# A TCP port that nothing listens on at the moment.
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
