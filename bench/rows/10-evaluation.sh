# evaluation: InitialSelection over 1,000 prerequisites of three RegistryKeyExists searches
# each, log off, timed inside the process, against the same 3,000 bare opens and closes.
# logging (in process): the same selection with the log on against it with the log off, for
# information (the aim is on the cost per line, bench/rows/20-logging.sh).
. "$(dirname "$0")/../lib.sh"
rounds=$((runs * 2 + 1))

out=$(win "$build/EvaluationBench.exe" evaluation 1000 "$rounds")
c=$(echo "$out" | field chainer_ms)
r=$(echo "$out" | field reference_ms)
time_row "evaluation, 1,000 x 3 searches" "$(fmt_ms "$c") InitialSelection" \
    "$(fmt_ms "$r") 3,000 RegOpenKeyExW+RegCloseKey" "$c" "$r" 1.5

log="$work/evaluation.log"
rm -f "$log"
out=$(win "$build/EvaluationBench.exe" logging 1000 "$runs" "$(winpath "$log")")
c=$(echo "$out" | field chainer_ms)
r=$(echo "$out" | field reference_ms)
time_row "logging, InitialSelection only (information)" "$(fmt_ms "$c") log on" "$(fmt_ms "$r") log off" "$c" "$r" 1.3 |
    info_only
rm -f "$log"
