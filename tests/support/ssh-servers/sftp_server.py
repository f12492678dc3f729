#!/usr/bin/python3
"""An SFTP server on loopback for tests, on asyncssh, with optional faults.

Prints "READY <port>" once it listens. Serves --root (as the client's "/") to one user with a password.
Faults: --no-posix-rename (the server offers no atomic rename, and its plain rename refuses an existing
name, as OpenSSH's does), --drop-at-write N (the connection ends in the middle of the Nth write, once),
--stall-at-write N (the Nth write never gets an answer, once), --refuse-write PATTERN (writes into
matching names are refused with a message holding control characters), --auth-banner TEXT,
--other-host-key KEY --other-key-from N (the Nth connection and those after it meet a server with
another host key on the same port, as when someone takes over the connections in between).
"""

import argparse
import asyncio
import fnmatch
import os
import sys
import warnings

warnings.filterwarnings("ignore")
import asyncssh  # noqa: E402

parser = argparse.ArgumentParser()
parser.add_argument("--host-key", required=True)
parser.add_argument("--user", required=True)
parser.add_argument("--password", required=True)
parser.add_argument("--root", required=True)
parser.add_argument("--no-posix-rename", action="store_true")
parser.add_argument("--drop-at-write", type=int, default=0)
parser.add_argument("--stall-at-write", type=int, default=0)
parser.add_argument("--refuse-write", default="")
parser.add_argument("--auth-banner", default="")
parser.add_argument("--other-host-key", default="")
parser.add_argument("--other-key-from", type=int, default=0)
args = parser.parse_args()

if args.no_posix_rename:
    asyncssh.sftp.SFTPServerHandler._extensions = [
        e for e in asyncssh.sftp.SFTPServerHandler._extensions if e[0] != b"posix-rename@openssh.com"]

writes = 0  # over every connection, so that each fault happens once


class Server(asyncssh.SSHServer):
    def begin_auth(self, username):
        if args.auth_banner:
            self._conn.send_auth_banner(args.auth_banner.encode().decode("unicode_escape"))
        return True

    def connection_made(self, conn):
        self._conn = conn

    def password_auth_supported(self):
        return True

    def validate_password(self, username, password):
        return username == args.user and password == args.password


class Sftp(asyncssh.SFTPServer):
    def __init__(self, chan):
        super().__init__(chan, chroot=args.root.encode())
        self._chan = chan

    async def write(self, file_obj, offset, data):
        global writes
        writes += 1
        if writes == args.drop_at_write:
            file_obj.write(data[: len(data) // 2])
            file_obj.flush()
            self._chan.get_connection().abort()
            await asyncio.sleep(3600)
        if writes == args.stall_at_write:
            await asyncio.sleep(3600)
        name = os.path.basename(getattr(file_obj, "name", b"")).decode(errors="replace")
        if args.refuse_write and fnmatch.fnmatch(name, args.refuse_write):
            raise asyncssh.SFTPPermissionDenied("quota exceeded\x1b[2J\r\nFAKE LINE")
        return super().write(file_obj, offset, data)

    def rename(self, oldpath, newpath):
        if args.no_posix_rename and os.path.exists(self.map_path(newpath)):
            raise asyncssh.SFTPFailure("target exists")
        os.rename(self.map_path(oldpath), self.map_path(newpath))

    def posix_rename(self, oldpath, newpath):
        os.replace(self.map_path(oldpath), self.map_path(newpath))


async def serve(host_key):
    return await asyncssh.listen(
        "127.0.0.1", 0, server_host_keys=[host_key], server_factory=Server, sftp_factory=Sftp,
        allow_scp=False)


async def pipe(reader, writer):
    try:
        while data := await reader.read(65536):
            writer.write(data)
            await writer.drain()
    except (ConnectionError, asyncio.CancelledError):
        pass
    finally:
        writer.close()


async def main():
    server = await serve(args.host_key)
    port = server.sockets[0].getsockname()[1]
    if args.other_host_key:
        other = await serve(args.other_host_key)
        ports = (port, other.sockets[0].getsockname()[1])
        connections = 0

        async def forward(reader, writer):
            nonlocal connections
            connections += 1
            target = ports[1] if connections >= args.other_key_from else ports[0]
            up_reader, up_writer = await asyncio.open_connection("127.0.0.1", target)
            await asyncio.gather(pipe(reader, up_writer), pipe(up_reader, writer))

        front = await asyncio.start_server(forward, "127.0.0.1", 0)
        port = front.sockets[0].getsockname()[1]
    print("READY %d" % port, flush=True)
    await asyncio.Event().wait()


try:
    asyncio.run(main())
except KeyboardInterrupt:
    sys.exit(0)
