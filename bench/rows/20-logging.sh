# logging: whole runs of chainer.exe, start to exit, over 1,000 prerequisites that are all
# found (two lines each), with the log on against the same run with the log off. The aim is on
# the cost per line written (log on minus log off, over the lines of the log) against one
# WriteFile of a line of the same length and one FlushFileBuffers, in a loop, in the same run:
# the flush is the durability the log promises. The whole-run ratio is printed for information.
. "$(dirname "$0")/../lib.sh"
count=1000
on="$work/log-on"
off="$work/log-off"
rm -rf "$on" "$off" "$work/log-on.ini"
mkdir -p "$on" "$off"
cp "$build/chainer.exe" "$on/setup.exe"
cp "$build/chainer.exe" "$off/setup.exe"
# The log file is set in the PREREQ_CHAINER section, whose clean-up deletes the configuration
# file at the end of the run: every run starts from a fresh copy.
win "$build/EvaluationBench.exe" ini "$count" "$(winpath "$work/log-on.ini")" setup.log
cp "$work/log-on.ini" "$on/setup.ini"
win "$build/EvaluationBench.exe" ini "$count" "$(winpath "$off/setup.ini")"
win "$build/EvaluationBench.exe" keys "$count"

prepare="sh -c 'rm -f $on/setup.log; cp $work/log-on.ini $on/setup.ini'"
c=$(median_seconds "$wine_exec" "$on/setup.exe")
prepare=""
r=$(median_seconds "$wine_exec" "$off/setup.exe")
time_row "logging, whole run, 1,000 (information)" "$(fmt_seconds "$c") log on" "$(fmt_seconds "$r") log off" "$c" "$r" 1.3 |
    info_only

# The log of the last run: its lines and their mean length in bytes.
lines=$(tr -d '\0' <"$on/setup.log" | wc -l)
bytes=$(stat -c %s "$on/setup.log")
if [ "$lines" -gt 0 ] && [ "$c" != failed ] && [ "$r" != failed ]; then
    per_line=$(awk -v c="$c" -v r="$r" -v n="$lines" 'BEGIN { printf "%.2f", (c - r) * 1e6 / n }')
    length=$((bytes / lines))
    flushed=$(win "$build/FlushedLines.exe" "$(winpath "$work/flushed.log")" "$lines" "$length")
    ref=$(echo "$flushed" | field per_line_us)
    locked=$(echo "$flushed" | field locked_per_line_us)
    [ -n "$ref" ] || ref=failed
    time_row "logging, per line" "$per_line us a line ($lines lines)" \
        "$ref us WriteFile + FlushFileBuffers (with the append lock $locked us)" \
        "$per_line" "$ref" 1.3
else
    emit "logging, per line" "failed" "-" "-" "<= 1.3x" "failed"
fi

win "$build/EvaluationBench.exe" unkeys
rm -rf "$on" "$off" "$work/log-on.ini"
