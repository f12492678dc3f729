# Sourced by the benchmarks that run vsftpd. vsftpd lets in one virtual user, checked by pam_userdb
# against a user list in the work folder; the log-in service lies in the work folder too and is
# mounted over /etc/pam.d in a mount namespace that only vsftpd runs in (vsftpd reads services from
# /etc/pam.d only). Nothing is written to /etc and no account is made; uploaded files belong to the
# existing account "daemon" (vsftpd.conf: guest_enable=YES, guest_username=daemon,
# virtual_use_local_privs=YES, pam_service_name=quorvel-bench, secure_chroot_dir=WORK/empty).
#
#   vsftpd_login WORK USER PASSWORD   the user list and the log-in service
#   vsftpd_start WORK CONFIG          vsftpd in the background; $! is its process

vsftpd_login() {
    mkdir -p "$1/pam.d" "$1/empty"
    printf %s "$3" | /usr/bin/python3 -c 'import dbm.ndbm, sys
users = dbm.ndbm.open(sys.argv[1], "n", 0o600)
users[sys.argv[2]] = sys.stdin.buffer.read()
users.close()' "$1/users" "$2"
    printf 'auth required pam_userdb.so db=%s\naccount required pam_userdb.so db=%s\n' "$1/users" "$1/users" \
        >"$1/pam.d/quorvel-bench"
}

vsftpd_start() {
    unshare --mount --propagation private /bin/sh -c 'mount -n --bind "$1" /etc/pam.d && exec /usr/sbin/vsftpd "$2"' \
        sh "$1/pam.d" "$2" >"$1/vsftpd.out" 2>&1 &
}
