#!/usr/bin/env bash
# The Windows phase, run inside one xvfb-run: one Wine session for the build and every test.
#   build        configure and build the Windows preset
#   test         build, then the console tests under Wine and the GUI tests
#   screenshots  build, then save the window's screenshots under docs/screenshots
#   dist         build, then make the installer and the portable zip in dist/
set -uo pipefail
cd "$(dirname "$0")/.."
. cmake/wine-env.sh
mode="${1:-test}"
# One Wine session per prefix at a time: a second run waits here instead of sharing (and later
# ending) the first one's wineserver.
mkdir -p "$(dirname "$WINEPREFIX")"
if [ -z "${VELOPAK_SESSION_LOCKED:-}" ]; then
  export VELOPAK_SESSION_LOCKED=1
  exec flock -o "$WINEPREFIX.session.lock" "$0" "$@"
fi
trap 'cmake/wine-session.sh stop' EXIT
cmake/wine-session.sh start || exit 1
jobs="${JOBS:-$(nproc)}"
cmake --preset win >/dev/null || exit 1
cmake --build --preset win -j "$jobs" || exit 1
# The desktop keeper only for the tests: started just before the session ends it could outlive it.
keeper=build/win/tests/wine_keeper.exe
[ "$mode" != build ] && [ -f "$keeper" ] && { setsid wine "$keeper" </dev/null >/dev/null 2>&1 & }
rc=0
case "$mode" in
  build) ;;
  test)
    # A failed test gets one more run: under Wine a program now and then fails to start at all, and
    # the window manager can refuse a focus change or drop a pointer move a test makes.  A test
    # still fails when it fails twice; scripts/wine-ctest.sh runs tests once, to look into them.
    ctest --preset win --repeat until-pass:2 || rc=1
    ctest --preset win-gui --repeat until-pass:2 || rc=1
    ;;
  screenshots)
    scripts/screenshots.sh || rc=1
    ;;
  dist)
    scripts/dist.sh dist || rc=1
    ;;
esac
exit $rc
