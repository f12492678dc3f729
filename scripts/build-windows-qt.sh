#!/usr/bin/env bash
# Cross-builds the Qt that the Windows program needs (Core, Gui, Widgets, Network with Schannel) from
# Debian's own qt6-base source with MinGW-w64, into a cache folder:
#   ${XDG_CACHE_HOME:-~/.cache}/quorvel/windows-qt-<key>
# The key is a hash of this script and of the Debian versions of the host tools (qt6-base-dev-tools,
# whose moc and rcc the cross-built Qt uses) and of the cross compiler, so a change to any of them builds
# a new Qt. A complete cache folder is used as it is: then this script does nothing but print it.
#
# Prints the cache folder on standard output (everything else goes to standard error); the CMake
# toolchain file is <folder>/mingw-w64-toolchain.cmake. Qt's own generated files name that toolchain
# file by its absolute path, and without it CMake silently compiles with the Linux compiler, so it
# lives inside the cached folder and moves with it.
#
# The source comes through a private deb-src list in a temporary folder: nothing is written to the
# system's apt configuration, and apt checks the archive's signatures as for any other source.
# With --cached it builds nothing: it prints the folder and succeeds when the cache is complete, and
# fails quietly when it is not (CI asks so, to build only when the time allows).
# Environment: QUORVEL_JOBS (parallel compile jobs, default: all cores).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
jobs=${QUORVEL_JOBS:-$(nproc)}

say() { echo "build-windows-qt: $*" >&2; }

for tool in x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-windres cmake ninja dpkg-source apt-get; do
  if ! command -v "$tool" >/dev/null; then
    say "$tool is missing (scripts/install-deps.sh installs what is needed)"
    exit 1
  fi
done

package_version() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || true; }
host_tools_version=$(package_version qt6-base-dev-tools)
cross_compiler_version=$(package_version g++-mingw-w64-x86-64-posix)
if [ -z "$host_tools_version" ] || [ -z "$cross_compiler_version" ]; then
  say "qt6-base-dev-tools or g++-mingw-w64-x86-64-posix is not installed"
  exit 1
fi
key=$({
  echo "$host_tools_version"
  echo "$cross_compiler_version"
  cat "$here/build-windows-qt.sh"
} | sha256sum | cut -c1-16)

cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/quorvel
prefix=$cache_root/windows-qt-$key
if [ "${1:-}" = --cached ]; then
  [ -f "$prefix/.complete" ] || exit 1
  echo "$prefix"
  exit 0
fi
mkdir -p "$cache_root"

# One build per key at a time: a second run waits and then finds the cache.
exec 9>"$prefix.lock"
flock 9

if [ -f "$prefix/.complete" ]; then
  say "using the cached Qt in $prefix"
  echo "$prefix"
  exit 0
fi

# A folder without the completion mark is what a stopped build left: start again.
rm -rf "$prefix"
work=$(mktemp -d "$cache_root/windows-qt-$key.work.XXXXXX")
cleanup() { rm -rf "$work"; }
trap cleanup EXIT
started=$SECONDS

say "fetching Debian's qt6-base source (version $host_tools_version, as the host tools)"
apt_dir=$work/apt
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/archives/partial" "$work/source"
cat >"$apt_dir/sources.list.d/debian-source.sources" <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
apt_options=(-q -o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir" -o "Debug::NoLocking=1")
apt-get "${apt_options[@]}" update >&2
# The same version as the host tools, whose moc and rcc must match the library; the newest source when
# the archive no longer holds that one (the build then says so).
(cd "$work/source" &&
  { apt-get "${apt_options[@]}" source --download-only "qt6-base=$host_tools_version" >&2 ||
    { say "version $host_tools_version is not in the archive; taking its newest qt6-base source"
      apt-get "${apt_options[@]}" source --download-only qt6-base >&2; }; })
dpkg-source -x "$work"/source/qt6-base_*.dsc "$work/qtbase" >&2

mkdir -p "$prefix"
cat >"$prefix/mingw-w64-toolchain.cmake" <<'EOF'
# Windows x86_64 with Debian's MinGW-w64 (POSIX threads, needed for std::thread and Qt's threads).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
# Libraries, headers and packages only from the target's folders (this Qt and MinGW's own); programs
# from the build machine, since moc, rcc and the compilers run there.
set(CMAKE_FIND_ROOT_PATH "${CMAKE_CURRENT_LIST_DIR}" /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF

say "configuring Qt"
# What the program uses: Widgets and Network with the system's TLS (Schannel). Everything else is off to
# keep the build short. Three settings work around faults of 6.4.2: INPUT_opengl=no (FEATURE_opengl=OFF
# leaves dynamic OpenGL half on and the platform plugin fails to compile), directwrite3 off together with
# direct2d (else qwindows.dll does not link), tabletevent off (Debian's tarball lacks 3rdparty/wintab).
cmake -S "$work/qtbase" -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$prefix/mingw-w64-toolchain.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=ON \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
  -DFEATURE_schannel=ON -DFEATURE_openssl=OFF -DFEATURE_pkg_config=OFF -DFEATURE_system_zlib=OFF \
  -DFEATURE_dbus=OFF -DFEATURE_sql=OFF -DFEATURE_testlib=OFF -DFEATURE_printsupport=OFF \
  -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_zstd=OFF -DFEATURE_vulkan=OFF \
  -DFEATURE_androiddeployqt=OFF -DFEATURE_tabletevent=OFF -DINPUT_opengl=no \
  -DFEATURE_direct2d=OFF -DFEATURE_directwrite3=OFF >"$work/configure.log" 2>&1 || {
  tail -40 "$work/configure.log" >&2
  say "configuring Qt failed (whole log above, last lines)"
  exit 1
}
say "building Qt with $jobs jobs (about 5 minutes on 10 cores, 20 on 2)"
cmake --build "$work/build" --parallel "$jobs" >"$work/build.log" 2>&1 || {
  grep -m20 -B2 -A8 'error' "$work/build.log" >&2 || tail -60 "$work/build.log" >&2
  say "building Qt failed"
  exit 1
}
cmake --install "$work/build" >"$work/install.log" 2>&1 || {
  tail -40 "$work/install.log" >&2
  say "installing Qt failed"
  exit 1
}
# Whoever gets the program gets Qt's licence texts with it (the installer and the zip ship them).
cp -r "$work/qtbase/LICENSES" "$prefix/licenses"
{
  echo "qt6-base-dev-tools $host_tools_version"
  echo "g++-mingw-w64-x86-64-posix $cross_compiler_version"
  ls "$work"/source/qt6-base_*.dsc | xargs -n1 basename
} >"$prefix/.complete"
say "Qt for Windows is in $prefix ($((SECONDS - started)) s)"
echo "$prefix"
