#!/bin/sh
# Copies a Wine prefix whose server may be running:  copy-prefix.sh SOURCE DESTINATION
# The server writes the registry through temporary files that it renames, so a file can vanish
# while cp walks the tree; the copy is then simply made again.
set -eu
for attempt in 1 2 3 4 5; do
    rm -rf "$2"
    if cp -a "$1" "$2" 2>"$2.cp-errors"; then
        rm -f "$2.cp-errors"
        exit 0
    fi
    sleep 1
done
cat "$2.cp-errors" >&2
rm -f "$2.cp-errors"
exit 1
