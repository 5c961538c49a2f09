#!/usr/bin/env bash
# start [keeper.exe]: prefix + persistent, pre-warmed wineserver (+ a desktop keeper)
# stop: ends this prefix's Wine processes
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
. "$here/wine-env.sh"
case "${1:-}" in
  start)
    mkdir -p "$(dirname "$WINEPREFIX")"
    flock "$WINEPREFIX.lock" "$here/wine-prefix.sh" || exit 1
    wineserver -p 2>/dev/null || true
    wine wineboot </dev/null >/dev/null 2>&1
    if [ -n "${2:-}" ]; then
      setsid wine "$2" </dev/null >/dev/null 2>&1 &
    fi
    ;;
  stop)
    wineserver -k 2>/dev/null || true
    ;;
  *) echo "usage: $0 start [keeper.exe] | stop" >&2; exit 2 ;;
esac
