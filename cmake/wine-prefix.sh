#!/usr/bin/env bash
# Creates the Wine prefix once (idempotent): fonts, real profile folders, registry settings.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
. "$here/wine-env.sh"
stamp="$WINEPREFIX/.velopak-ready"
[ -f "$stamp" ] && exit 0
echo "wine-prefix: creating $WINEPREFIX" >&2
mkdir -p "$WINEPREFIX"
DISPLAY= wineboot -i </dev/null >/dev/null 2>&1 || true
wineserver -w || true
mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
cp -n /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
for d in Desktop Documents Downloads Music Pictures Videos Templates; do
  p="$WINEPREFIX/drive_c/users/$(whoami)/$d"
  if [ -L "$p" ]; then rm -f "$p"; mkdir -p "$p"; fi
done
DISPLAY= wine regedit /S "$(winepath -w "$here/wine-prefix.reg" 2>/dev/null)" </dev/null >/dev/null 2>&1 || true
wineserver -w || true
touch "$stamp"
