#!/usr/bin/env bash
# Runs a command (the test suite) and reports any trace the run left on the machine: an account or
# group added, removed or changed, or a file or folder under /etc added, removed or changed (type,
# size, mode, owner, modification time; a folder's time also tells that a file was made and removed
# in it). Prints what changed. It fails on the changes a test of ours could make (accounts, log-in
# services, the FTP servers' settings, anything named quorvel); other changes under /etc, which the
# machine makes on its own during a long run (resolv.conf, adjtime, ...), are shown as a warning.
# Installing packages changes /etc, so wrap only the test run.
#   bash scripts/check-no-trace.sh ctest --test-dir build -j4
set -euo pipefail

snapshot() {
  getent passwd | sort
  getent group | sort
  find /etc -xdev -printf '%p %y %s %m %u:%g %T@\n' 2>/dev/null | sort || true
}

# What earlier versions of the vsftpd test fixture left (an account with a fixed password, log-in
# services in /etc/pam.d). The fixture removes it too when it starts; removing it before the first
# snapshot keeps that removal from counting as a trace of this run. A per-server service whose
# process still runs belongs to a test running now and stays.
remove_earlier_leftovers() {
  [ "$(id -u)" -eq 0 ] || return 0
  if getent passwd quorvelftp | awk -F: '$3 < 1000 && $6 == "/" && $7 == "/usr/sbin/nologin" {f=1} END {exit !f}'; then
    userdel quorvelftp || true
  fi
  rm -f /etc/pam.d/quorvel-ftp-test
  local file name pid
  for file in /etc/pam.d/quorvel-ftp-test-*; do
    name=${file##*/}
    [[ $name =~ ^quorvel-ftp-test-([0-9]+)-[0-9a-f]+$ ]] || continue
    pid=${BASH_REMATCH[1]}
    [ -e "/proc/$pid" ] || rm -f "$file"
  done
}

if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND [ARGUMENTS...]" >&2
  exit 2
fi
remove_earlier_leftovers
before=$(mktemp)
after=$(mktemp)
trap 'rm -f "$before" "$after"' EXIT
snapshot >"$before"
status=0
"$@" || status=$?
snapshot >"$after"
changes=$(diff -u "$before" "$after" | tail -n +3 | grep '^[-+]' || true)
if [ -n "$changes" ]; then
  ours=$(grep -E '^[-+]([^/]|/etc/(pam\.d|passwd|group|shadow|gshadow|vsftpd|ftp)|.*quorvel)' <<<"$changes" || true)
  if [ -n "$ours" ]; then
    echo "check-no-trace: the run changed accounts or /etc (- before, + after):" >&2
    echo "$changes" >&2
    exit 1
  fi
  echo "check-no-trace: warning: /etc changed during the run, in files no test touches (- before, + after):" >&2
  echo "$changes" >&2
else
  echo "check-no-trace: accounts and /etc are as they were before the run"
fi
exit "$status"
