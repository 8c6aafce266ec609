# logging: whole runs of chainer.exe, start to exit, over 1,000 prerequisites that are all
# found (two lines each), with the log on against the same run with the log off.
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
time_row "logging, whole run, 1,000" "$(fmt_seconds "$c") log on" "$(fmt_seconds "$r") log off" "$c" "$r" 1.3

win "$build/EvaluationBench.exe" unkeys
rm -rf "$on" "$off" "$work/log-on.ini"
