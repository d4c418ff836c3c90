#!/bin/sh
# Runs a command inside a private D-Bus session that has its own Secret Service: gnome-keyring with a
# fresh home and a throw-away password, unlocked at start. Keyring tests so never touch a user's
# keyring, and work without a desktop (in CI, as root).
#   with_keyring.sh <command> [args...]
set -eu
dir=$(mktemp -d)
# The daemon may still be writing its keyring files for a moment after the session ends.
cleanup() {
  for _ in 1 2 3 4 5 6 7 8 9 10; do rm -rf "$dir" 2>/dev/null && return 0; sleep 0.2; done
  rm -rf "$dir"
}
trap cleanup EXIT INT TERM
HOME="$dir/home"
XDG_DATA_HOME="$dir/home/.local/share"
XDG_CONFIG_HOME="$dir/home/.config"
XDG_RUNTIME_DIR="$dir/run"
export HOME XDG_DATA_HOME XDG_CONFIG_HOME XDG_RUNTIME_DIR
unset DISPLAY WAYLAND_DISPLAY GNOME_KEYRING_CONTROL
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# --unlock reads the password from standard input and creates the login keyring with it; the secrets
# component alone is the Secret Service. The daemon ends with the session.
status=0
dbus-run-session -- sh -c '
  if ! printf "%s" "throw-away-$$" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; then
    echo "with_keyring.sh: gnome-keyring-daemon did not start (install gnome-keyring)" >&2
    exit 1
  fi
  exec "$@"' with_keyring "$@" || status=$?
exit "$status"
