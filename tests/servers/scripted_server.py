#!/usr/bin/python3
"""HTTP server for the download tests: the faults nginx will not produce on demand.

  scripted_server.py PORT_FILE LOG_FILE

Binds 127.0.0.1 on a free port, writes the port to PORT_FILE, and answers GET requests by
the first segment of the path (the rest of the path only names the case, so that tests
running side by side keep apart in LOG_FILE, one line per request: "<path> <Range header>").
The body of a resource of SIZE bytes is byte i = i % 251 (body_bytes in tests/README.md).

  /ok/SIZE/...          200 with the body; honours "Range: bytes=N-" with 206
  /reset/N/SIZE/...     without Range: headers, N bytes, then a reset (RST); with Range: 206
  /short/N/SIZE/...     without Range: headers, N bytes, then a clean close; with Range: 206
  /norange/SIZE/...     always 200 with the whole body, Range or not
  /status/CODE/...      that status with a small HTML page as its body
  /headers-only/SIZE/.. 200 and Content-Length SIZE, then a clean close with no body
  /drop/...             accepts the connection and closes it without a response
  /hang/...             reads the request and sends nothing until the client goes away
"""
import re
import socket
import struct
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

log_lock = threading.Lock()
log_path = None


def body_bytes(start, end):
    return bytes(i % 251 for i in range(start, end))


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def record(self):
        with log_lock, open(log_path, "a") as log:
            log.write("%s %s\n" % (self.path, self.headers.get("Range", "-")))

    def range_start(self):
        match = re.fullmatch(r"bytes=(\d+)-", self.headers.get("Range", ""))
        return int(match.group(1)) if match else None

    def reset(self):
        # SO_LINGER (on, 0) makes close() send RST instead of FIN.
        self.wfile.flush()
        self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        self.close_connection = True
        self.wfile.close()
        self.rfile.close()
        self.connection.close()

    def send_body(self, size, start=None, stop_after=None, stop=None):
        if start is not None and start < size:
            self.send_response(206)
            self.send_header("Content-Range", "bytes %d-%d/%d" % (start, size - 1, size))
        else:
            start = 0
            self.send_response(200)
        self.send_header("Content-Length", str(size - start))
        self.send_header("Content-Type", "application/octet-stream")
        self.end_headers()
        end = size if stop_after is None else min(size, start + stop_after)
        self.wfile.write(body_bytes(start, end))
        if stop_after is None:
            return
        if stop == "reset":
            self.reset()
        else:
            self.wfile.flush()
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)

    def do_GET(self):
        self.record()
        parts = self.path.split("?")[0].strip("/").split("/")
        kind = parts[0]
        try:
            if kind == "ok":
                self.send_body(int(parts[1]), self.range_start())
            elif kind in ("reset", "short"):
                start = self.range_start()
                if start is None:
                    self.send_body(int(parts[2]), None, int(parts[1]), kind)
                else:
                    self.send_body(int(parts[2]), start)
            elif kind == "norange":
                self.send_body(int(parts[1]))
            elif kind == "status":
                code = int(parts[1])
                page = ("<html><body>status %d</body></html>" % code).encode()
                self.send_response(code)
                if code != 304:
                    self.send_header("Content-Type", "text/html")
                    self.send_header("Content-Length", str(len(page)))
                self.end_headers()
                if code != 304:
                    self.wfile.write(page)
            elif kind == "headers-only":
                self.send_response(200)
                self.send_header("Content-Length", parts[1])
                self.end_headers()
                self.wfile.flush()
                self.close_connection = True
                self.connection.shutdown(socket.SHUT_RDWR)
            elif kind == "drop":
                self.close_connection = True
                self.connection.shutdown(socket.SHUT_RDWR)
            elif kind == "hang":
                self.connection.settimeout(None)
                while self.connection.recv(1024):
                    pass
                self.close_connection = True
            else:
                self.send_error(404)
        except (BrokenPipeError, ConnectionResetError, OSError):
            self.close_connection = True


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    global log_path
    port_file, log_path = sys.argv[1], sys.argv[2]
    open(log_path, "a").close()
    server = Server(("127.0.0.1", 0), Handler)
    with open(port_file + ".tmp", "w") as f:
        f.write(str(server.server_address[1]))
    import os
    os.replace(port_file + ".tmp", port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
