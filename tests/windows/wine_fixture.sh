#!/bin/sh
# The wine the Windows tests run under: a scratch prefix of their own and a
# wineserver that stays up between their runs, so that each run starts in
# a moment rather than bringing up wine anew.
#   wine_fixture.sh start PREFIX   creates the prefix and starts the server
#   wine_fixture.sh stop PREFIX    ends the server and removes the prefix
set -eu
action=$1
export WINEPREFIX="$2" WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
case $action in
start)
    for tool in wine wineserver wineconsole; do
        if ! command -v "$tool" >/dev/null; then
            echo "$tool is missing: install the Debian packages wine and wine64" >&2
            exit 1
        fi
    done
    # The server persists for ten minutes after the last client, should
    # stop never run. Neither it nor what wine starts beside the program
    # may hold the test's output open, or the test would not end: what they
    # say goes to a file beside the prefix, shown if wine will not start.
    # Its first start makes the prefix and brings up wine's own services,
    # which on a loaded machine can fail: it is tried again, afresh.
    log="$WINEPREFIX.log"
    : >"$log"
    for attempt in 1 2 3; do
        rm -rf "$WINEPREFIX"
        mkdir -p "$WINEPREFIX"
        if wineserver -p600 </dev/null >>"$log" 2>&1 && wine cmd /c exit </dev/null >>"$log" 2>&1; then
            exit 0
        fi
        echo "wine did not start (attempt $attempt)" >>"$log"
        wineserver -k </dev/null >>"$log" 2>&1 || true
        wineserver -w </dev/null >>"$log" 2>&1 || true
    done
    cat "$log" >&2
    exit 1
    ;;
stop)
    wineserver -k </dev/null >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX" "$WINEPREFIX.log"
    ;;
esac
