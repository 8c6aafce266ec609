# checker: chainer-check on 10,000 prerequisites that each name the one before as their
# ParentPrereq, against 10,000 without parents. Walking the parents must not grow with the
# length of the chain, so the two take about as long.
. "$(dirname "$0")/../lib.sh"
python3 - "$work" <<'PY'
import sys
count = 10000
for shape in ("flat", "chain"):
    lines = ["[GeneralOptions]", "Options=q", "ExtractionFolder=C:\\Setup", "[PREREQUISITES]"]
    lines += ["App%d=P%d" % (n, n) for n in range(1, count + 1)]
    for n in range(1, count + 1):
        lines += ["[App%d]" % n, "SetupFile=p%d.exe" % n, "SearchType1=5", "SearchString1=HKLM\\Software\\P%d" % n]
        if shape == "chain" and n > 1:
            lines.append("ParentPrereq=P%d" % (n - 1))
    with open("%s/checker-%s.ini" % (sys.argv[1], shape), "wb") as f:
        f.write(b"\xff\xfe" + "\r\n".join(lines + [""]).encode("utf-16-le"))
PY
ignore_exit=1
flat=$(median_seconds "$wine_exec" "$build/chainer-check.exe" "$(winpath "$work/checker-flat.ini")")
chain=$(median_seconds "$wine_exec" "$build/chainer-check.exe" "$(winpath "$work/checker-chain.ini")")
time_row "checker, 10,000 chained vs 10,000 flat" "$(fmt_seconds "$chain") chained" "$(fmt_seconds "$flat") flat" \
    "$chain" "$flat" 1.25
