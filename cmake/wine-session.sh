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
      case "$(tr '\0' ' ' <"$proc/cmdline" 2>/dev/null)" in
        *wine_keeper*)
          tr '\0' '\n' <"$proc/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && kill "${proc#/proc/}" 2>/dev/null
          ;;
      esac
    done
    wineserver -k 2>/dev/null || true
    ;;
  *) echo "usage: $0 start [keeper.exe] | stop" >&2; exit 2 ;;
esac
