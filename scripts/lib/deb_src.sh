# Sourced by the scripts in scripts/deps.d that build a library from Debian's source package:
# `ensure_deb_src` adds a deb-src entry for bookworm (from the machine's own mirror) when apt has
# none, so that `apt-get source` can fetch.  Sets SUDO for the callers.
SUDO=""; [ "$(id -u)" = 0 ] || SUDO=sudo
ensure_deb_src() {
  if ! grep -rqs "^Types:.*deb-src" /etc/apt/sources.list.d/ && ! grep -qs "^deb-src" /etc/apt/sources.list; then
    local uri
    uri=$(awk '/^URIs:/{print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
    uri="${uri:-http://deb.debian.org/debian}"
    printf 'Types: deb-src\nURIs: %s\nSuites: bookworm\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
      "$uri" | $SUDO tee /etc/apt/sources.list.d/velopak-src.sources >/dev/null
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
  fi
}
