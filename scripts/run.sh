#!/usr/bin/env bash
# Builds velopak.exe and starts it under Wine.  Without a display a virtual one is started,
# a screenshot is saved to build/screenshot.png and the program runs until interrupted
# (or for RUN_SECONDS seconds).
set -uo pipefail
cd "$(dirname "$0")/.."
. cmake/wine-env.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${VELOPAK_IN_XVFB:-}" ]; then
  export VELOPAK_IN_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" "$@"
fi
trap 'cmake/wine-session.sh stop' EXIT
cmake/wine-session.sh start || exit 1
cmake --preset win >/dev/null || exit 1
cmake --build --preset win -j "$(nproc)" || exit 1
wine build/win/bin/velopak.exe "$@" </dev/null &
pid=$!
if [ -n "${VELOPAK_IN_XVFB:-}" ]; then
  sleep 4
  import -window root build/screenshot.png 2>/dev/null && echo "run: no display, so a virtual one was started; screenshot saved to build/screenshot.png"
  echo "run: velopak.exe is running; press Ctrl+C to stop${RUN_SECONDS:+ (or wait $RUN_SECONDS s)}"
fi
if [ -n "${RUN_SECONDS:-}" ]; then
  ( sleep "$RUN_SECONDS"; kill $pid 2>/dev/null; cmake/wine-session.sh stop ) &
fi
wait $pid
exit 0
