#!/usr/bin/python3
"""FTP server for the download tests, on a free port of 127.0.0.1.

  ftp_server.py --root DIR --port-file FILE --log FILE [options]

  --rest accept    REST is honoured in ASCII mode too: WinINet sends no TYPE I before it
  --rest refuse    REST is always refused (502)
  --user U:P       a user with a password (may be given more than once)
  --anonymous      anonymous logins are allowed; without it they are refused

The log has one line per command and reply ("<- REST 1048576", "-> 350 ...").
A RETR of "/late-open/SECONDS/NAME..." is answered only after SECONDS, with the file NAME.
A RETR of "/stall/N/NAME..." sends the first N bytes of the file NAME and then nothing, with the
data connection left open, until the client goes away; after a REST it sends the rest of NAME.
"""
import argparse
import logging
import os
import signal
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--rest", choices=("accept", "refuse", "default"), default="default")
    parser.add_argument("--user", action="append", default=[])
    parser.add_argument("--anonymous", action="store_true")
    args = parser.parse_args()

    logging.basicConfig(filename=args.log, level=logging.DEBUG, format="%(message)s")

    authorizer = DummyAuthorizer()
    for entry in args.user:
        name, _, password = entry.partition(":")
        authorizer.add_user(name, password, args.root, perm="elr")
    if args.anonymous:
        authorizer.add_anonymous(args.root, perm="elr")

    class Handler(FTPHandler):
        # Refused logins answer at once: the tests need no guard against guessing.
        auth_failed_timeout = 0

        def ftp_REST(self, line):
            if args.rest == "refuse":
                self.respond("502 Command not implemented.")
                return
            if args.rest == "accept":
                saved = self._current_type
                self._current_type = "i"
                try:
                    return FTPHandler.ftp_REST(self, line)
                finally:
                    self._current_type = saved
            return FTPHandler.ftp_REST(self, line)

        def ftp_RETR(self, file):
            # An open that completes late: the reply waits without holding up the other sessions.
            parts = self.fs.fs2ftp(file).strip("/").split("/")
            if len(parts) >= 3 and parts[0] == "late-open" and parts[1].isdigit():
                real = self.fs.ftp2fs("/" + parts[2])
                self.ioloop.call_later(int(parts[1]), lambda: self.connected and FTPHandler.ftp_RETR(self, real))
                return
            if len(parts) >= 3 and parts[0] == "stall" and parts[1].isdigit():
                real = self.fs.ftp2fs("/" + parts[2])
                if self._restart_position:
                    return FTPHandler.ftp_RETR(self, real)
                self.stall_retr(real, int(parts[1]))
                return
            return FTPHandler.ftp_RETR(self, file)

        def stall_retr(self, real, count):
            # The passive data connection may not be accepted yet: wait for it without holding up
            # the other sessions.
            if not self.connected:
                return
            if self.data_channel is None:
                self.ioloop.call_later(0.05, lambda: self.stall_retr(real, count))
                return
            with open(real, "rb") as f:
                data = f.read(count)
            self.respond("125 Data connection already open. Transfer starting.")
            # Past the channel's own sending, which would end the transfer after these bytes.
            self.data_channel.socket.setblocking(True)
            self.data_channel.socket.sendall(data)
            self.data_channel.socket.setblocking(False)

    Handler.authorizer = authorizer
    Handler.banner = "test server ready"
    server = FTPServer(("127.0.0.1", 0), Handler)
    port = server.socket.getsockname()[1]
    with open(args.port_file + ".tmp", "w") as f:
        f.write(str(port))
    os.replace(args.port_file + ".tmp", args.port_file)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    server.serve_forever(handle_exit=False)


if __name__ == "__main__":
    main()
