#!/usr/bin/env bash
# The Wine prefix the Windows tests share, and its server.
#   wine_prefix.sh start WINE PREFIX: makes the prefix, with a server that stays up between runs
#   wine_prefix.sh stop WINE PREFIX: ends that server
# Left to itself the server ends a few seconds after its last program, and a program that comes
# to it as it ends loses its connection ("wine client error: ... Connection reset by peer"), which
# the tests, running Wine programs one after another on a loaded machine, met. This one waits ten
# minutes instead, so a run that never reaches "stop" leaves nothing behind for long.
set -euo pipefail
what=$1 wine=$2
export WINEPREFIX=$3 WINEDEBUG=-all
server=$(dirname "$wine")/wineserver
[[ -x $server ]] || server=$(command -v wineserver)
case $what in
start)
  mkdir -p "$WINEPREFIX"
  # A server still up for this prefix, from a run cut short, is kept (this start then fails). Its
  # standard streams are not CTest's pipe, which it would hold open.
  "$server" -p600 </dev/null >/dev/null 2>&1 || true
  # Wine's own services, started here, live as long as the server: they must not hold CTest's pipe.
  "$wine" wineboot -i </dev/null >"$WINEPREFIX/wineboot.log" 2>&1 || {
    cat "$WINEPREFIX/wineboot.log" >&2
    exit 1
  }
  ;;
stop) "$server" -k || true ;;
*)
  echo "wine_prefix.sh: start or stop, not '$what'" >&2
  exit 2
  ;;
esac
