# Sourced by the benchmarks: starts vsftpd on loopback for one virtual user with a password made here,
# writing nothing outside the benchmark's own folder (the log-in service and user list of
# bench/vsftpd-login.sh, mounted over /etc/pam.d for vsftpd alone). Files belong to the existing
# system account "daemon"; no account is made.
#
#   start_vsftpd SERVER_ROOT STATE_FOLDER [EXTRA_CONFIG_LINES]
#
# Sets vs_port, vs_user, vs_password and vs_pid (add it to what the script stops on exit). Needs root,
# vsftpd, unshare and Debian's Python (for the user list). Returns 1 with a message when it cannot.

. "$(dirname "$0")/vsftpd-login.sh"

vsftpd_free_port() {
    /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

start_vsftpd() {
    vs_root=$1 vs_state=$2 vs_extra=${3:-}
    if [ "$(id -u)" -ne 0 ] || [ ! -x /usr/sbin/vsftpd ] || [ ! -x /usr/bin/unshare ]; then
        echo "vsftpd: skipped (needs root, vsftpd and unshare)" >&2
        return 1
    fi
    mkdir -p "$vs_root" "$vs_state"
    chown daemon "$vs_root"
    vs_user=bench
    vs_password=$(/usr/bin/python3 -c 'import secrets; print(secrets.token_hex(12))')
    vsftpd_login "$vs_state" "$vs_user" "$vs_password"
    vs_port=$(vsftpd_free_port)
    cat >"$vs_state/vsftpd.conf" <<CONF
listen=YES
listen_ipv6=NO
listen_address=127.0.0.1
listen_port=$vs_port
background=NO
anonymous_enable=NO
local_enable=YES
write_enable=YES
local_umask=022
local_root=$vs_root
chroot_local_user=YES
allow_writeable_chroot=YES
secure_chroot_dir=$vs_state/empty
pasv_enable=YES
# Passive ports from the whole range the system hands out: a turn opens ten thousand data
# connections, and a range of a few dozen ports runs out while the closed ones wait (500 OOPS).
pasv_min_port=0
pasv_max_port=0
port_enable=YES
connect_from_port_20=NO
seccomp_sandbox=NO
isolate_network=NO
pam_service_name=quorvel-bench
userlist_enable=NO
guest_enable=YES
guest_username=daemon
virtual_use_local_privs=YES
$vs_extra
CONF
    vsftpd_start "$vs_state" "$vs_state/vsftpd.conf"
    vs_pid=$!
    for _ in $(seq 50); do
        if /usr/bin/python3 -c 'import socket,sys; s=socket.create_connection(("127.0.0.1",int(sys.argv[1])),1); sys.exit(0 if s.recv(4)==b"220 " else 1)' "$vs_port" 2>/dev/null; then
            return 0
        fi
        sleep 0.1
    done
    echo "vsftpd did not start:" >&2
    cat "$vs_state/vsftpd.out" >&2
    return 1
}
