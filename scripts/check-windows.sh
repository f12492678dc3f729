#!/usr/bin/env bash
# Checks the Windows program under Wine, each time in a private, throw-away Wine folder.
#
# 1. The Windows platform layer (the system's data protection and Word automation, plain C++ without
#    Qt), compiled with MinGW-w64 together with its own check program and run.
# 2. The program (unless --layer-only): the installer that scripts/build-windows.sh made (built now
#    when there is none) installs silently; its files, Start-menu entry and project-file type are
#    checked (not its exit code: a wrong installer ends with 0 too); the installed program prints its
#    version, builds the demo site into pages equal byte for byte to the Linux program's (both in
#    windows-1252, Wine's ANSI code page here), keeps its files in %LOCALAPPDATA%\Quorvel (and the
#    program from the zip beside itself), shows the project, keeps
#    a password through the system's data protection and uploads the site to a pyftpdlib server on
#    loopback with that password, in plain FTP and in TLS 1.2 (what Wine's Schannel offers) with the
#    server's certificate trusted; the window opens under Xvfb and a screenshot of it is kept in the
#    Windows build folder (window-under-wine.png), and closed it leaves its placement in the registry;
#    the uninstaller takes the program away again.
#    Wine cannot show the Task Scheduler (it has no schtasks service) nor Word: those parts are
#    checked by their layer in step 1 (Word's absence) and by the Linux tests of what they share.
#
# Needs the Debian packages g++-mingw-w64-x86-64-posix, wine64, nsis, python3-pyftpdlib, xvfb and
# imagemagick (scripts/install-deps.sh). With --compile-only, step 1 is compiled and nothing is run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cxx=x86_64-w64-mingw32-g++-posix
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
mode=${1:-}
windows_build=${QUORVEL_WINDOWS_BUILD_DIR:-$root/build-windows}
linux_build=${QUORVEL_BUILD_DIR:-$root/build}
case $windows_build in /*) ;; *) windows_build=$root/$windows_build ;; esac
case $linux_build in /*) ;; *) linux_build=$root/$linux_build ;; esac

say() { echo "check-windows: $*"; }
fail() {
  echo "check-windows: FAILED: $*" >&2
  exit 1
}

if ! command -v "$cxx" >/dev/null; then
  fail "$cxx is missing (Debian package g++-mingw-w64-x86-64-posix)"
fi

work=$(mktemp -d)
pids=()
stop_all() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  # The Wine server of the private folder outlives the programs by a few seconds: stop it now.
  if [ -d "$work/wine" ] && [ -x "$wineserver" ]; then
    WINEPREFIX="$work/wine" "$wineserver" -k 2>/dev/null || true
    WINEPREFIX="$work/wine" "$wineserver" -w 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap stop_all EXIT

say "compiling the Windows platform layer"
# -static: the program needs no MinGW runtime libraries beside it.
"$cxx" -std=c++20 -O1 -Wall -Wextra -Wpedantic -Werror -static \
  -I "$root/src/project" -I "$root/src/generate" \
  "$root/src/project/DataProtection_win.cpp" \
  "$root/src/generate/WordAutomation_win.cpp" \
  "$root/tests/windows/WindowsLayerCheck.cpp" \
  -lcrypt32 -lole32 -loleaut32 -luuid \
  -o "$work/WindowsLayerCheck.exe"

if [ "$mode" = --compile-only ]; then
  say "compiled; not run (--compile-only)"
  exit 0
fi
if [ ! -x "$wine" ]; then
  fail "$wine is missing (Debian package wine64)"
fi

# A fresh Wine folder; no offers to install Mono or Gecko; English (United States), whose ANSI code
# page is windows-1252.
export WINEPREFIX="$work/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LANG=en_US.UTF-8 LC_ALL=
mkdir "$WINEPREFIX"
say "running the layer's checks under Wine"
DISPLAY= timeout 300 "$wine" "$work/WindowsLayerCheck.exe"

if [ "$mode" = --layer-only ]; then
  say "the program itself is not checked (--layer-only)"
  exit 0
fi

# --- the program --------------------------------------------------------------------------------
installers=("$windows_build"/Quorvel-*-win64-setup.exe)
if [ ! -f "${installers[0]}" ]; then
  say "no installer in $windows_build: building it (scripts/build-windows.sh)"
  bash "$root/scripts/build-windows.sh"
  installers=("$windows_build"/Quorvel-*-win64-setup.exe)
fi
installer=${installers[0]}
linux_quorvel=$linux_build/src/app/quorvel
if [ ! -x "$linux_quorvel" ]; then
  QUORVEL_BUILD_DIR=$linux_build bash "$root/scripts/build.sh" quorvel >/dev/null
fi

# A Windows path for a path of this machine (Wine's drive Z: is the root folder).
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
run_wine() { DISPLAY= timeout 300 "$wine" "$@"; }

say "installing $(basename "$installer") silently"
run_wine wineboot -i >/dev/null 2>&1
run_wine "$installer" /S
program_dir="$WINEPREFIX/drive_c/Program Files/Quorvel"
for file in quorvel.exe quorvel.com Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll Qt6Network.dll libstdc++-6.dll \
  libgcc_s_seh-1.dll libwinpthread-1.dll platforms/qwindows.dll styles/qwindowsvistastyle.dll \
  tls/qschannelbackend.dll LICENSE.txt Uninstall.exe; do
  [ -f "$program_dir/$file" ] || fail "the installer did not install $file into $program_dir"
done
start_menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Quorvel"
[ -f "$start_menu/Quorvel.lnk" ] || fail "no Start-menu entry (looked for $start_menu/Quorvel.lnk)"
run_wine reg query 'HKCR\Quorvel.Project\shell\open\command' 2>/dev/null | grep -q 'quorvel.exe" "%1"' ||
  fail "the project-file type Quorvel.Project opens nothing"
run_wine reg query 'HKCR\.prj' 2>/dev/null | grep -q 'Quorvel.Project' || fail ".prj is not associated"
quorvel=("$wine" "C:\\Program Files\\Quorvel\\quorvel.com")
q() { DISPLAY= timeout 300 "${quorvel[@]}" "$@"; }

say "--version"
version=$(q --version | tr -d '\r')
[[ $version == "quorvel "* ]] || fail "--version printed \"$version\""

say "building the demo site with both programs"
cp -r "$root/examples/demo" "$work/demo"
write_project() { # DEMO_DIR SITE_DIR OUT
  local escape_demo escape_site
  escape_demo=$(printf '%s' "$1" | sed -e 's/[\\|&]/\\&/g')
  escape_site=$(printf '%s' "$2" | sed -e 's/[\\|&]/\\&/g')
  sed -e "s|@DEMO_DIR@|$escape_demo|g" -e "s|@SITE_DIR@|$escape_site|g" "$work/demo/demo.prj.in" >"$3"
}
write_project "$work/demo" "$work/site-linux" "$work/linux.prj"
QUORVEL_HOME=$work/linux-home QUORVEL_CODEPAGE=windows-1252 "$linux_quorvel" build "$work/linux.prj" \
  --yes --overwrite=all >"$work/linux-build.txt"
write_project "$(windows_path "$work/demo")" "$(windows_path "$work/site-windows")" "$work/windows.prj"
# Forward slashes in one path: the Windows program takes both separators.
sed -i -e 's|\(LinkToAD=.*\)\\index.html|\1/index.html|' "$work/windows.prj"
windows_project=$(windows_path "$work/windows.prj")
q build "$windows_project" --yes --overwrite=all >"$work/windows-build.txt" 2>&1 ||
  { cat "$work/windows-build.txt"; fail "the Windows program could not build the demo site"; }
# The feed and the sitemap carry the moment of each build; everything else must be equal.
for site in site-linux site-windows; do
  cp -r "$work/$site" "$work/$site-compared"
  sed -i -E 's/[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z/BUILD-TIME/g' "$work/$site-compared"/*.xml
done
diff -r "$work/site-linux-compared" "$work/site-windows-compared" >"$work/site.diff" ||
  { head -40 "$work/site.diff"; fail "the Windows program's pages differ from the Linux program's"; }
pages=$(find "$work/site-windows" -type f | wc -l)
[ "$pages" -gt 10 ] || fail "the demo site has only $pages files"
say "  $pages files, equal byte for byte"

say "show"
q show "$windows_project" >"$work/show.txt" || fail "show failed"
grep -q 'garden notes' "$work/show.txt" || { cat "$work/show.txt"; fail "show did not show the project"; }

say "serve (this build has no preview server: Qt HTTP Server is not built for Windows)"
if q serve "$windows_project" >"$work/serve.txt" 2>&1; then fail "serve ran in a build without its server"; fi
grep -q 'no preview server' "$work/serve.txt" || { cat "$work/serve.txt"; fail "serve did not say why it cannot run"; }

# --- uploads --------------------------------------------------------------------------------------
start_server() { # NAME ARGUMENTS...: starts a pyftpdlib server; sets port
  local name=$1
  shift
  mkdir -p "$work/$name"
  /usr/bin/python3 "$root/tests/support/ftp-servers/ftp_server.py" --user quorvel --password 'pa$$ w0rd!' \
    --root "$work/$name" "$@" >"$work/$name.out" 2>"$work/$name.err" &
  pids+=($!)
  for _ in $(seq 100); do
    if grep -q '^READY' "$work/$name.out" 2>/dev/null; then
      port=$(sed -n 's/^READY //p' "$work/$name.out")
      return 0
    fi
    sleep 0.1
  done
  cat "$work/$name.err" >&2
  fail "the FTP server $name did not start"
}

say "keeping the password through the system's data protection"
start_server ftp-plain
q set "$windows_project" FTPHostname=127.0.0.1 "FTPPort=$port" FTPUsername=quorvel FTPDirectory=/ FTPPassive=1 \
  FTPPassword < <(printf '%s\r\n' 'pa$$ w0rd!') >/dev/null
stored=$(tr -d '\r' <"$work/windows.prj" | sed -n 's/^Password=//p')
[ -n "$stored" ] || fail "no password was stored"
if grep -q 'pa\$\$' "$work/windows.prj"; then fail "the password is stored in the clear"; fi

say "build --upload over plain FTP (the password read back from the project)"
q build "$windows_project" --yes --overwrite=skip --upload >"$work/upload-plain.txt" 2>&1 ||
  { cat "$work/upload-plain.txt"; fail "the upload over plain FTP failed"; }
diff -r "$work/site-windows" "$work/ftp-plain" >/dev/null ||
  fail "the server's files differ from the site after the plain upload"
# Installed under Program Files, the program keeps its files (here the upload record) in the user's
# local application data, not beside itself, even where it could write there (as under Wine).
local_data="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/Quorvel"
[ -d "$local_data/UploadRecords" ] || fail "the installed program kept no upload record in $local_data"
[ ! -e "$program_dir/UploadRecords" ] || fail "the installed program kept files beside itself in Program Files"

say "the portable zip: unpacked anywhere, it runs from there and keeps its files beside itself"
zips=("$windows_build"/Quorvel-*-win64.zip)
mkdir "$work/portable"
(cd "$work/portable" && cmake -E tar xf "${zips[0]}")
portable=("$work"/portable/Quorvel-*-win64)
DISPLAY= timeout 300 "$wine" "$(windows_path "${portable[0]}/quorvel.com")" build "$windows_project" --yes \
  --overwrite=skip --upload >"$work/upload-portable.txt" 2>&1 ||
  { cat "$work/upload-portable.txt"; fail "the program from the zip could not build and upload"; }
[ -d "${portable[0]}/UploadRecords" ] || fail "the program from the zip kept no upload record beside itself"

say "build --upload over TLS 1.2 (Schannel), the server's certificate trusted for the project"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 \
  -keyout "$work/server.key" -out "$work/server.pem" 2>/dev/null
start_server ftp-tls --tls-cert "$work/server.pem" --tls-key "$work/server.key" --tls-required
fingerprint=$(openssl x509 -in "$work/server.pem" -noout -fingerprint -sha256 | sed 's/.*=//')
q set "$windows_project" "FTPPort=$port" "Encryption=Require TLS" >/dev/null
q test-connection "$windows_project" "--trust=$fingerprint" >"$work/trust.txt" 2>&1 ||
  { cat "$work/trust.txt"; fail "test-connection could not trust the server's certificate"; }
q build "$windows_project" --yes --overwrite=skip --upload --verbose >"$work/upload-tls.txt" 2>&1 ||
  { cat "$work/upload-tls.txt"; fail "the upload over TLS failed"; }
grep -h -m1 'TLS 1\.2' "$work/upload-tls.txt" "$work/trust.txt" | sed 's/^/check-windows:   /' | head -1
grep -q 'TLS 1\.2' "$work/upload-tls.txt" "$work/trust.txt" || {
  cat "$work/trust.txt" "$work/upload-tls.txt"
  fail "nothing says the connection was encrypted with TLS 1.2"
}
diff -r "$work/site-windows" "$work/ftp-tls" >/dev/null ||
  fail "the server's files differ from the site after the TLS upload"

say "schedule install (Wine has no Task Scheduler: its schtasks cannot make an hourly task)"
# What can be seen here: the refusal is reported with the cause, and the command file the task
# would run is taken away again.
if q schedule install >"$work/schedule.txt" 2>&1; then
  say "  schtasks made the task here; removing it again"
  q schedule uninstall >/dev/null
else
  grep -q 'schtasks could not make the task' "$work/schedule.txt" ||
    { cat "$work/schedule.txt"; fail "schedule install failed without saying why"; }
  [ ! -f "$program_dir/quorvel-auto.cmd" ] || fail "a failed schedule install left quorvel-auto.cmd"
  sed 's/^/check-windows:   /' "$work/schedule.txt"
fi

say "SFTP (this build has no libssh): a project set to SFTP is refused with the reason"
cp "$work/windows.prj" "$work/sftp.prj"
q set "$(windows_path "$work/sftp.prj")" Protocol=SFTP >/dev/null
if q test-connection "$(windows_path "$work/sftp.prj")" >"$work/sftp.txt" 2>&1; then
  fail "test-connection by SFTP passed in a build without SFTP"
fi
grep -q 'without libssh' "$work/sftp.txt" || { cat "$work/sftp.txt"; fail "the refusal of SFTP did not say why"; }

# --- the window -----------------------------------------------------------------------------------
say "opening the window under Xvfb"
# Wine's desktop process, started by the programs above without a display, would keep the window off
# the screen: a fresh Wine server starts it again with this one.
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w 2>/dev/null || true
Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.display" 2>"$work/xvfb.log" &
pids+=($!)
display=
for _ in $(seq 100); do
  display=$(head -1 "$work/xvfb.display")
  [ -n "$display" ] && break
  sleep 0.1
done
[ -n "$display" ] || { cat "$work/xvfb.log"; fail "Xvfb did not start"; }
DISPLAY=:$display timeout 300 "$wine" "C:\\Program Files\\Quorvel\\quorvel.exe" >"$work/window.log" 2>&1 &
pids+=($!)
shot=$windows_build/window-under-wine.png
# The first start in a new Wine folder builds Wine's font cache, which takes a while.
drawn=
colours=0
for _ in $(seq 360); do
  sleep 0.5
  DISPLAY=:$display import -window root "$work/shot.png" 2>/dev/null || continue
  # An empty screen is one colour; the window's My Projects page has its pictures and texts.
  colours=$(identify -format '%k' "$work/shot.png")
  if [ "$colours" -gt 200 ]; then
    sleep 2 # let it finish drawing
    DISPLAY=:$display import -window root "$shot"
    drawn=yes
    break
  fi
done
[ -n "$drawn" ] || {
  cat "$work/window.log"
  cp "$work/shot.png" "$shot"
  fail "the window did not appear within 3 minutes (the screen has $colours colours: $shot)"
}
say "  the window is drawn: $shot"

say "closing the window: it keeps its placement in the registry"
# Each close message Wine's taskkill sends either closes the window, which first asks whether to save
# the project, or answers that question with No (closing a message box); the placement is written as
# the window closes.
placement=
for _ in $(seq 30); do
  DISPLAY=:$display timeout 60 "$wine" taskkill /IM quorvel.exe >/dev/null 2>&1 || true
  sleep 1
  placement=$(run_wine reg query 'HKCU\Quorvel\Software\Quorvel' 2>/dev/null | tr -d '\r' || true)
  grep -q 'NormPos' <<<"$placement" && break
done
for value in Flags ShowCmd PixelsPerInch MinMaxPos NormPos Visible; do
  grep -Eq "^ +$value +REG_SZ +[-0-9,]+$" <<<"$placement" ||
    { echo "$placement"; fail "the placement in HKEY_CURRENT_USER\\Quorvel\\Software\\Quorvel lacks $value as text"; }
done
say "  $(grep NormPos <<<"$placement" | tr -s ' ')"

# --- uninstalling ---------------------------------------------------------------------------------
say "uninstalling silently"
"$wineserver" -k 2>/dev/null || true # the window
"$wineserver" -w 2>/dev/null || true
# The uninstaller runs on from a copy of itself and ends before it is done: the Wine server ends
# when every program of the Wine folder has.
run_wine "$program_dir/Uninstall.exe" /S
"$wineserver" -w
[ ! -f "$program_dir/quorvel.exe" ] || fail "the uninstaller left quorvel.exe"
if run_wine reg query 'HKCR\Quorvel.Project' >/dev/null 2>&1; then fail "the uninstaller left the type Quorvel.Project"; fi
say "all checks passed"
