#!/usr/bin/env bash
# Runs ctest on the Windows build inside one Wine session under a virtual display, for working on
# a few tests at a time:   scripts/wine-ctest.sh -R 'gui\.Listing' [--preset win-gui]
# The Windows build must exist (make win).  WINEPREFIX chooses the prefix as everywhere else.
set -uo pipefail
cd "$(dirname "$0")/.."
if [ -z "${VELOPAK_IN_XVFB:-}" ]; then
  export VELOPAK_IN_XVFB=1
  exec xvfb-run -a "$0" "$@"
fi
. cmake/wine-env.sh
mkdir -p "$(dirname "$WINEPREFIX")"
if [ -z "${VELOPAK_SESSION_LOCKED:-}" ]; then
  export VELOPAK_SESSION_LOCKED=1
  exec flock -o "$WINEPREFIX.session.lock" "$0" "$@"
fi
trap 'cmake/wine-session.sh stop' EXIT
cmake/wine-session.sh start || exit 1
keeper=build/win/tests/wine_keeper.exe
[ -f "$keeper" ] && { setsid wine "$keeper" </dev/null >/dev/null 2>&1 & }
# The desktop process is started here, detached: started by the first GUI test it would inherit
# ctest's pipes and, kept alive by the keeper, hold ctest after that test has ended.
setsid wine explorer.exe /desktop </dev/null >/dev/null 2>&1 &
preset=win-gui
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --preset) preset="$2"; shift 2 ;;
    *) args+=("$1"); shift ;;
  esac
done
ctest --preset "$preset" "${args[@]}"
