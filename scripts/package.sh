#!/usr/bin/env bash
# Builds the Debian package of Quorvel (cpack -G DEB) in the build folder (./build, or
# $QUORVEL_BUILD_DIR), then checks it: lintian, the desktop-entry and AppStream validators on the
# files it installs, and a trial in a throw-away root (dpkg -x), where the installed program must
# print its version, build the demo site and run "/auto" as a user who cannot write beside it.
# Prints where the package is. Install it with: sudo apt install ./quorvel_VERSION_amd64.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh" ci
build_dir=${QUORVEL_BUILD_DIR:-$root/build}
case $build_dir in /*) ;; *) build_dir=$root/$build_dir ;; esac

QUORVEL_BUILD_DIR=$build_dir "$root/scripts/build.sh"
rm -f "$build_dir"/quorvel_*.deb
(cd "$build_dir" && cpack -G DEB >/dev/null)
debs=("$build_dir"/quorvel_*.deb)
deb=${debs[0]}

echo "package: lintian"
# Errors fail; warnings are shown. (As root lintian says it is "not recommended": no harm for
# checking a .deb file.)
lintian --fail-on error "$deb"

trial=$(mktemp -d)
trap 'rm -rf "$trial"' EXIT
# Readable by the unprivileged user of the trial below.
chmod 755 "$trial"
dpkg -x "$deb" "$trial/root"

echo "package: validating the desktop entry and the AppStream metadata"
desktop-file-validate "$trial"/root/usr/share/applications/*.desktop
appstreamcli validate --no-net --pedantic "$trial"/root/usr/share/metainfo/*.metainfo.xml >/dev/null
man --warnings -l "$trial/root/usr/share/man/man1/quorvel.1.gz" 2>&1 >/dev/null | (! grep .)

echo "package: trying the installed program"
bash "$root/scripts/try-installed.sh" "$trial/root/usr/bin/quorvel" "$root/examples/demo" "$trial/user"

echo
echo "The package is $deb"
echo "Install it with: sudo apt install $deb"
