#!/usr/bin/env bash
# Runs a Windows program under Wine (the emulator for ctest and test discovery).
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
. "$here/wine-env.sh"
if [ ! -f "$WINEPREFIX/.velopak-ready" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  flock -o "$WINEPREFIX.lock" "$here/wine-prefix.sh" >&2
fi
exec wine "$@"
