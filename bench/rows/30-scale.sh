# scale: reading the configuration and InitialSelection, inside the process, for 10,000
# prerequisites against 1,000; once with unrelated prerequisites, once with every one naming
# the one before it as its ParentPrereq.
. "$(dirname "$0")/../lib.sh"
for shape in flat chain; do
    out=$(win "$build/EvaluationBench.exe" scale "$shape" 1000 10000 "$runs")
    c=$(echo "$out" | field chainer_ms)
    r=$(echo "$out" | field reference_ms)
    echo "$out" | tr -d '\r' | sed -n "s/^\(large\|small\)_/  scale $shape: \1 /p" >&2
    [ -n "$c" ] || c=failed
    [ -n "$r" ] || r=failed
    time_row "scale, $shape, 10,000 vs 1,000" "$(fmt_ms "$c") for 10,000" "$(fmt_ms "$r") for 1,000" "$c" "$r" 12
done
