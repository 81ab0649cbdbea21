#!/usr/bin/env bash
# One entry point for a Debian machine:
#   ./run.sh          install what is missing, build, and start Velobrix
#   ./run.sh test     install what is missing, build, and run the whole test suite
# This script is the one place that knows the packages the project needs.
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)
BUILD=${VBX_BUILD_DIR:-$ROOT/build}

PACKAGES=(
  cmake ninja-build g++ ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-mysql libqt6sql6-odbc
  libzip-dev zipcmp ziptool libexpat1-dev
  unixodbc unixodbc-dev odbc-postgresql odbc-mariadb libsqliteodbc sqlite3 libsqlite3-dev
  libpq-dev libmariadb-dev
  postgresql mariadb-server mariadb-client
  nodejs sassc
  xdg-utils
  libqscintilla2-qt6-dev
  qtkeychain-qt6-dev gnome-keyring dbus-daemon
  qt6-webengine-dev xvfb xauth
)

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

build() {
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$BUILD" --parallel "$(nproc)"
  install_node_tools
}

# The node packages the program runs from its application folder (pinned in
# tools/npm/package-lock.json), installed once per lock file.
install_node_tools() {
  local dest="$BUILD/bin/node" work="$BUILD/npm"
  local stamp="$dest/.tools-lock.json"
  if cmp -s "$ROOT/tools/npm/package-lock.json" "$stamp" 2>/dev/null; then
    return 0
  fi
  rm -rf "$work"
  mkdir -p "$work" "$dest/node_modules"
  cp "$ROOT/tools/npm/package.json" "$ROOT/tools/npm/package-lock.json" "$work/"
  (cd "$work" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
  cp -R "$work/node_modules/." "$dest/node_modules/"
  cp "$ROOT/tools/npm/package-lock.json" "$stamp"
}

case "${1:-run}" in
  run)
    install_packages
    build
    exec "$BUILD/bin/velobrix" "${@:2}"
    ;;
  test)
    install_packages
    build
    status=0
    if [ -x "$ROOT/.ci/servers.sh" ]; then
      # Real PostgreSQL and MariaDB servers on loopback for the db-labelled tests.
      eval "$("$ROOT/.ci/servers.sh" start)"
      trap '"$ROOT/.ci/servers.sh" stop >/dev/null 2>&1 || true' EXIT
    fi
    (cd "$BUILD" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" "${@:2}") || status=$?
    exit $status
    ;;
  *)
    echo "usage: $0 [run|test]" >&2
    exit 2
    ;;
esac
