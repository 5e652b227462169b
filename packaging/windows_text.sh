#!/bin/sh
# A text file for Windows, with CR LF line ends: windows_text.sh IN OUT, or
# windows_text.sh --manual PAGE OUT for a manual page as man shows it.
set -eu
if [ "$1" = --manual ]; then
    command -v man >/dev/null || { echo "man is missing: install the Debian package man-db" >&2; exit 1; }
    MANWIDTH=80 man -l "$2" | sed 's/$/\r/' > "$3"
else
    sed 's/$/\r/' "$1" > "$2"
fi
