#!/usr/bin/env bash
# start [keeper.exe]: prefix + persistent, pre-warmed wineserver (+ a desktop keeper)
# stop: ends this prefix's Wine processes
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
. "$here/wine-env.sh"
case "${1:-}" in
  start)
    mkdir -p "$(dirname "$WINEPREFIX")"
    flock -o "$WINEPREFIX.lock" "$here/wine-prefix.sh" || exit 1
    wineserver -p 2>/dev/null || true
    wine wineboot </dev/null >/dev/null 2>&1
    if [ -n "${2:-}" ]; then
      setsid wine "$2" </dev/null >/dev/null 2>&1 &
    fi
    ;;
  stop)
    # A desktop keeper still starting would bring up a fresh server after the kill: end it first.
    for proc in /proc/[0-9]*; do
      # Processes end while the loop reads them: stderr goes to /dev/null before the file is opened,
      # so a vanished one says nothing.
      case "$(tr '\0' ' ' 2>/dev/null <"$proc/cmdline")" in
        *wine_keeper*)
          tr '\0' '\n' 2>/dev/null <"$proc/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" && kill "${proc#/proc/}" 2>/dev/null
          ;;
      esac
    done
    wineserver -k 2>/dev/null || true
    ;;
  *) echo "usage: $0 start [keeper.exe] | stop" >&2; exit 2 ;;
esac
