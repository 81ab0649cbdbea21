#!/bin/sh
# Runs a test program under a private session bus with an unlocked Secret Service
# keyring of its own, in a home folder of its own, so no real keyring is touched.
set -e
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
VBX_PRIVATE_KEYRING=1 HOME=$home XDG_DATA_HOME=$home/.local/share XDG_RUNTIME_DIR=$home XDG_CONFIG_HOME=$home/.config \
  dbus-run-session -- sh -c '
    printf "keyring-of-this-test" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
    exec "$@"' keyring "$@"
