# Sourced by the Wine scripts: one prefix per machine, outside the source tree.
export WINEPREFIX="${WINEPREFIX:-$HOME/.cache/velopak/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}"
export WINEARCH=win64
