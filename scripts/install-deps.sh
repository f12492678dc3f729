#!/usr/bin/env bash
# Installs the Debian 12 packages one set of jobs needs; the set is the argument:
#   demo   building and running Quorvel (scripts/run-demo.sh)
#   tests  the above and the real peers and tools the tests talk to (scripts/run-tests.sh)
#   ci     the above and what CI adds: clang, the sanitizer runtimes, the Debian package's checks, the
#          Windows layer's cross compiler, Wine and installer tools (.ci/run, scripts/package.sh)
# Without an argument: ci, everything. Installs nothing when the set is present; works as root or
# through sudo.
set -euo pipefail

set_name=${1:-ci}

demo=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-svg-dev libsodium-dev
  # SFTP, the preview server and Markdown articles
  libssh-dev qt6-httpserver-dev libmd4c-dev libmd4c-html0-dev
  # Qt HTTP Server's CMake package looks for Qt WebSockets (Debian does not make it a dependency)
  qt6-websockets-dev
  fonts-dejavu-core
)
tests=(
  # real peers and tools the tests and benchmarks talk to
  python3-pyftpdlib python3-openssl vsftpd ftp-proxy lftp time
  openssh-server openssh-client python3-asyncssh
  # a real browser for the preview, a validator for the pages, AT-SPI for the window, completion and
  # a terminal for the command line's tests, the manual page's check
  chromium tidy python3-pyatspi bash-completion zsh tmux man-db
  libreoffice-writer-nogui
  xvfb xauth imagemagick
  # systemd-analyze checks the timer units "quorvel schedule install" writes
  systemd
  # real parsers for the sitemap and the feed
  python3-feedparser libxml2-utils
)
ci=(
  # the second supported compiler, built by CI
  clang-14
  # the Debian package and its checks (scripts/package.sh)
  dpkg-dev lintian desktop-file-utils appstream
  # the Windows platform layer, cross-compiled and run under Wine (scripts/check-windows.sh)
  g++-mingw-w64-x86-64-posix wine64 nsis
  # libFuzzer and the sanitizer runtimes of clang 14 (scripts/fuzz.sh)
  libclang-rt-14-dev
)

case $set_name in
demo) packages=("${demo[@]}") ;;
tests) packages=("${demo[@]}" "${tests[@]}") ;;
ci) packages=("${demo[@]}" "${tests[@]}" "${ci[@]}") ;;
*)
  echo "install-deps.sh: unknown set \"$set_name\" (demo, tests or ci)" >&2
  exit 2
  ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
