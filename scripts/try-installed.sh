#!/usr/bin/env bash
# try-installed.sh PROGRAM DEMO_FOLDER WORK_FOLDER
# Runs an installed quorvel (for example unpacked from the package) the way a user of an installed
# program does: not allowed to write beside the program, QUORVEL_HOME not set. The program must print
# its version, build the demo site, and keep its data folder (Schedule.ini's lock of "/auto") in the
# user's data folder. On Linux the commands must not link the window's libraries, and the window must
# open from its module in the installed layout. As root, it runs as the user "nobody"; otherwise the
# program's folder is made read-only for the run.
set -euo pipefail
program=$1
demo=$2
work=$3
program_dir=$(dirname "$program")
fail() {
  echo "try-installed: $*" >&2
  exit 1
}

# A copy of the demo: a build may refresh the demo's own pages.
mkdir -p "$work/home"
cp -r "$demo" "$work/demo"
escape() { printf '%s' "$1" | sed -e 's/[\\|&]/\\&/g'; }
sed -e "s|@DEMO_DIR@|$(escape "$work/demo")|g" -e "s|@SITE_DIR@|$(escape "$work/site")|g" \
  "$work/demo/demo.prj.in" >"$work/demo.prj"

as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown -R nobody "$work"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
else
  chmod a-w "$program_dir"
  trap 'chmod u+w "$program_dir"' EXIT
fi
run() {
  # A time limit: a window waiting for an answer nobody gives would otherwise hold the script for ever.
  (cd "$work" && timeout 300 env -i PATH=/usr/bin:/bin HOME="$work/home" LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen \
    "${as_user[@]}" "$program" "$@")
}

run --version | grep -q '^quorvel ' || fail "--version printed no version"
if [ "$(uname -s)" = Linux ]; then
  # The window's libraries are the module's alone (lib/quorvel/quorvel-window.so).
  if readelf -d "$program" | grep -E 'NEEDED.*libQt6(Widgets|Gui|Svg)'; then
    fail "the program links the window's libraries"
  fi
fi
run --help | grep -q 'local/share/quorvel' || fail "--help does not name the per-user data folder"

run build "$work/demo.prj" --yes --overwrite=all >"$work/build.log" 2>&1 || {
  cat "$work/build.log" >&2
  fail "building the demo failed"
}
[ -n "$(ls -A "$work/site" 2>/dev/null)" ] || fail "the demo build wrote no pages"

# The window: an argument that begins with "/auto" and names no file is a scheduled start, which opens
# the window, runs the scheduled run and closes the window by itself (off screen: no display needed).
# The name is only looked at, never made.
[ ! -e /autoquorvel-try-no-such-project.prj ] || fail "/autoquorvel-try-no-such-project.prj exists"
run /autoquorvel-try-no-such-project.prj >"$work/window.log" 2>&1 || {
  cat "$work/window.log" >&2
  fail "the window did not open"
}

# The scheduled run locks Schedule.ini in the data folder: it works only where the program may write.
run /auto --wait=5 >"$work/auto.log" 2>&1 || {
  cat "$work/auto.log" >&2
  fail "/auto failed"
}
[ -d "$work/home/.local/share/quorvel" ] || fail "no data folder in ~/.local/share/quorvel"
[ ! -e "$program_dir/Schedule.ini.lock" ] || fail "the program wrote beside itself"
echo "try-installed: version, demo build, the window and /auto work without write access beside the program"
