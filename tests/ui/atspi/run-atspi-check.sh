#!/usr/bin/env bash
# Starts the window under a private X server and a private D-Bus session, and checks what a screen
# reader gets from it over AT-SPI (check-window.py). Leaves nothing behind: the X server, the bus and
# the program are stopped, and the program's files are in a temporary folder.
#   run-atspi-check.sh PATH/TO/quorvel
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# A free display number: Xvfb picks it and writes it to the descriptor given.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
exec 3>&-
display=":$(head -n1 "$work/display")"
[ "$display" != ":" ] || { echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1; }

export DISPLAY=$display QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0 \
  QUORVEL_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime HOME=$work \
  QUORVEL_COLOR_SCHEME=light QT_NO_GLIB=1
mkdir -p "$work/data" "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
# The bus session ends with the checker, and takes the accessibility bus and the program with it.
dbus-run-session -- /usr/bin/python3 "${CHECKER:-$here/check-window.py}" "$program"
