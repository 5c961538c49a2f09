#!/usr/bin/env bash
# Builds velopak.exe and starts it under Wine.
#   make run                 the first time, makes a demo under build/demo (zips made by our zip,
#                            a working folder) and starts on it; later runs go on where the last
#                            one left off (the settings live in build/demo/profile)
#   make run DIR=folder      starts with both sides on that folder
#   make run ARGS='...'      hands the arguments to velopak.exe (an existing Linux path among them
#                            is given as Wine sees it, under Z:)
# Without a display a virtual one is started, a screenshot is saved to build/screenshot.png and the
# program runs until interrupted (or for RUN_SECONDS seconds).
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

# A Linux path as Wine sees it.
wine_path() {
  local p
  p="$(realpath -m "$1")"
  printf 'Z:%s' "${p//\//\\}"
}

# Sets key=value in section [Paths] of an INI file, keeping the rest.
set_path_setting() {
  local ini="$1" key="$2" value="$3" tmp
  tmp="$(mktemp)"
  if [ -f "$ini" ]; then cp "$ini" "$tmp"; fi
  KEY="$key" VALUE="$value" awk '
    BEGIN { key = ENVIRON["KEY"]; value = ENVIRON["VALUE"] }
    /^\[/ { if (in_paths && !done) { print key "=" value; done = 1 } in_paths = ($0 ~ /^\[Paths\][[:space:]\r]*$/); seen = seen || in_paths }
    in_paths && index(tolower($0), tolower(key) "=") == 1 { if (!done) print key "=" value; done = 1; next }
    { print }
    END { if (!seen) print "[Paths]"; if (!done) print key "=" value }
  ' "$tmp" >"$ini"
  rm -f "$tmp"
}

demo=build/demo
profile="$demo/profile"
if [ -n "${DIR:-}" ]; then
  [ -d "$DIR" ] || { echo "run: $DIR is not a folder" >&2; exit 1; }
  mkdir -p "$profile"
  set_path_setting "$profile/vpwin.ini" zipdir "$(wine_path "$DIR")"
  set_path_setting "$profile/vpwin.ini" workdir "$(wine_path "$DIR")"
elif [ ! -f "$profile/vpwin.ini" ] || [ ! -d "$demo/zips" ]; then
  scripts/make-demo.sh "$demo" wine build/win/bin/zip.exe || exit 1
  echo "run: a demo was made in $demo; 'make run DIR=folder' starts on another folder"
fi
export VELOPAK_PROFILE_DIR="$(wine_path "$profile")"
# A run ends by a kill (Ctrl+C, RUN_SECONDS), which the program's guard against hanging starts
# would take for a start that never finished, and start the next run on C:\.
set_path_setting "$profile/vpwin.ini" startflag no

args=()
for a in "$@"; do
  if [ -e "$a" ]; then args+=("$(wine_path "$a")"); else args+=("$a"); fi
done
wine build/win/bin/velopak.exe "${args[@]}" </dev/null &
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
