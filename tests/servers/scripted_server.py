#!/usr/bin/python3
"""HTTP server for the download tests: the faults nginx will not produce on demand.

  scripted_server.py PORT_FILE LOG_FILE [FILES_DIR]

Binds 127.0.0.1 on a free port, writes the port to PORT_FILE, and answers GET requests by
the first segment of the path (the rest of the path only names the case, so that tests
running side by side keep apart in LOG_FILE, one line per request: "<path> <Range header>").
The body of a resource of SIZE bytes is byte i = i % 251 (body_bytes in tests/README.md);
a SIZE that names a file in FILES_DIR (such as installer.exe) serves that file's bytes.

  /ok/SIZE/...          200 with the body; honours "Range: bytes=N-" with 206
  /slow/SIZE/...        like /ok, at about 160 KB a second (8 KB every 50 ms)
  /reset/N/SIZE/...     without Range: headers, N bytes, then a reset (RST); with Range: 206
  /short/N/SIZE/...     without Range: headers, N bytes, then a clean close; with Range: 206
  /stall/N/SIZE/...     without Range: headers, N bytes, then nothing until the client goes
                        away; with Range: 206
  /norange/SIZE/...     always 200 with the whole body, Range or not
  /status/CODE/...      that status with a small HTML page as its body
  /headers-only/SIZE/.. 200 and Content-Length SIZE, then a clean close with no body
  /headers-only-then-ok/K/SIZE/...
                        like /headers-only/SIZE for the first K requests of this path, then
                        /ok/SIZE: a client that never stops reconnecting ends with the body
                        (and K + 1 requests) instead of hanging
  /headers-only-then-status/CODE/SIZE/...
                        like /headers-only/SIZE for the first request of this path, then
                        /status/CODE
  /unannounced/SIZE/... 200 with the body and no Content-Length, ended by closing the
                        connection; honours "Range: bytes=N-" with 206, also without a length
  /drop/...             accepts the connection and closes it without a response
  /hang/...             reads the request and sends nothing until the client goes away
  /loop/...             302 to the same path, for ever

Every body above but /unannounced/ carries an ETag ("SIZE"); a Range whose If-Range names another is answered
with the whole body (200), as a server whose resource has changed does.

  /416/SIZE/...         like /ok, but a Range at or past the end gets 416 and a page
  /nolength/SIZE/...    like /ok, but a 206 has no Content-Length (the body ends at the close)
  /badrange/START/SIZE/...  like /ok, but any Range gets a 206 from byte START (Content-Range
                        says so)
  /changed/N/SIZE/...   without Range: ETag "old", N bytes of another body of the same size,
                        then a reset; with Range: the resource SIZE with ETag "new"
  /redirect/CODE/TARGET/... that status with a Location: "ftp" an FTP address, "file" a file
                        address, "ok" this server's /ok/installer.exe
  /sparse/SIZE/...      like /ok for a body of SIZE zero bytes, served from a sparse file
  /endless/...          200 with no Content-Length and a body far longer than any file of the
                        tests (64 MiB, so that a client that never stops fills no disk), Range
                        or not
  /then-reset/SIZE/...  like /ok, with the connection kept alive; the next request on it gets
                        a reset and no answer (a server that closed its idle connection just
                        as the next request came)
  /redirect/CODE/userinfo/... that status to this server's /auth401/ with a user name and
                        password in the address
  /auth401/...          401 with a Basic challenge
  /busy/K/CODE/AFTER/SIZE/...
                        CODE (503 or 429) with a page for the first K requests of this path,
                        then /ok/SIZE; AFTER is the Retry-After: "sN" N seconds, "dN" the HTTP
                        date N seconds from now, "none" no header, anything else sent as it is
  /trickle/MS/SIZE/...  without Range: headers, then one byte every MS milliseconds until the
                        client goes away; with Range: 206 at once
  /steady/RATE/SIZE/... 200 with the body at RATE bytes a second (in pieces of a tenth of it)
  /trickle-always/MS/SIZE/...
                        like /trickle, also after a Range (206 from there, a byte every MS ms)
  /byte-stall/SIZE/...  one byte of the body (206 from a Range), then nothing until the client
                        goes away

The time of each request ("<seconds since the epoch> <path>") goes to LOG_FILE.times as well, so
that a test can bound the spacing of a client's attempts.
"""
import email.utils
import os
import re
import socket
import struct
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

log_lock = threading.Lock()
# Requests seen per path, for the paths that answer by count.
seen_lock = threading.Lock()
seen = {}
log_path = None
files_dir = None


def body_bytes(start, end):
    return bytes(i % 251 for i in range(start, end))


class FileBody:
    """The bytes of a served file, in place of the generated body."""

    def __init__(self, name):
        with open(os.path.join(files_dir, os.path.basename(name)), "rb") as f:
            self.data = f.read()

    def __len__(self):
        return len(self.data)


class SparseBody:
    """SIZE zero bytes from a sparse file beside the log (made once, never written)."""

    def __init__(self, size):
        self.path = os.path.join(os.path.dirname(os.path.abspath(log_path)), "sparse-%d.bin" % size)
        if not os.path.exists(self.path):
            with open(self.path + ".tmp", "wb") as f:
                f.truncate(size)
            os.replace(self.path + ".tmp", self.path)
        self.size = size

    def __len__(self):
        return self.size


def chunks(body, start, end):
    """The bytes start..end of a body, in pieces small enough to hold."""
    if isinstance(body, SparseBody):
        with open(body.path, "rb") as f:
            f.seek(start)
            while start < end:
                piece = f.read(min(1 << 20, end - start))
                start += len(piece)
                yield piece
    elif isinstance(body, FileBody):
        yield body.data[start:end]
    else:
        yield body_bytes(start, end)


def size_of(body):
    return body if isinstance(body, int) else len(body)


def resource(size_text):
    """The body of a SIZE segment: generated bytes (an int) or a served file."""
    return int(size_text) if size_text.isdigit() or files_dir is None else FileBody(size_text)


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def record(self):
        with log_lock, open(log_path, "a") as log, open(log_path + ".times", "a") as times:
            log.write("%s %s\n" % (self.path, self.headers.get("Range", "-")))
            times.write("%.3f %s\n" % (time.time(), self.path))

    def count_request(self):
        with seen_lock:
            seen[self.path] = seen.get(self.path, 0) + 1
            return seen[self.path]

    def range_start(self):
        match = re.fullmatch(r"bytes=(\d+)-", self.headers.get("Range", ""))
        return int(match.group(1)) if match else None

    def reset(self):
        # A reset throws away whatever the client has received but not read yet; on a busy
        # machine that was at times the whole of a small body, so that every retry met the same
        # loss. Give the client a moment to read what was sent, as a real link's pace would.
        self.wfile.flush()
        time.sleep(0.3)
        # SO_LINGER (on, 0) makes close() send RST instead of FIN.
        self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        self.close_connection = True
        self.wfile.close()
        self.rfile.close()
        self.connection.close()

    def wait_for_client_to_go(self):
        self.connection.settimeout(None)
        while self.connection.recv(1024):
            pass
        self.close_connection = True

    def send_body(self, body, start=None, stop_after=None, stop=None, etag=None, length=True, served_from=None,
                  content=None, paced=False):
        size = size_of(body)
        etag = etag or '"%d"' % size
        if_range = self.headers.get("If-Range")
        if if_range is not None and if_range != etag:
            start = None
        if start is not None and start < size:
            start = start if served_from is None else served_from
            self.send_response(206)
            self.send_header("Content-Range", "bytes %d-%d/%d" % (start, size - 1, size))
        else:
            start = 0
            self.send_response(200)
        if length:
            self.send_header("Content-Length", str(size - start))
        else:
            self.close_connection = True
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("ETag", etag)
        self.end_headers()
        end = size if stop_after is None else min(size, start + stop_after)
        for piece in chunks(content or body, start, end):
            for at in range(0, len(piece), 8192 if paced else max(len(piece), 1)):
                self.wfile.write(piece[at:at + 8192] if paced else piece)
                if paced:
                    self.wfile.flush()
                    time.sleep(0.05)
        if stop_after is None:
            return
        if stop == "trickle":
            self.wfile.flush()
        elif stop == "reset":
            self.reset()
        elif stop == "stall":
            self.wfile.flush()
            self.wait_for_client_to_go()
        else:
            self.wfile.flush()
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)

    def send_unannounced(self, body, start=None):
        # HTTP/1.0 framing: the end of the body is the end of the connection.
        size = len(body) if isinstance(body, FileBody) else body
        if start is not None and start < size:
            self.send_response(206)
            self.send_header("Content-Range", "bytes %d-%d/*" % (start, size - 1))
        else:
            start = 0
            self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body.data[start:] if isinstance(body, FileBody) else body_bytes(start, size))
        self.wfile.flush()
        self.close_connection = True
        self.connection.shutdown(socket.SHUT_RDWR)
    # A 200 that announces length bytes and then closes without sending any of them.
    def send_headers_then_close(self, length):
        self.send_response(200)
        self.send_header("Content-Length", length)
        self.end_headers()
        self.wfile.flush()
        self.close_connection = True
        self.connection.shutdown(socket.SHUT_RDWR)

    def send_page(self, code, headers=None):
        page = ("<html><body>status %d</body></html>" % code).encode()
        self.send_response(code)
        for name, value in (headers or {}).items():
            self.send_header(name, value)
        if code != 304:
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(len(page)))
        self.end_headers()
        if code != 304:
            self.wfile.write(page)

    def do_GET(self):
        self.record()
        if getattr(self, "reset_next", False):
            self.reset()
            return
        parts = self.path.split("?")[0].strip("/").split("/")
        kind = parts[0]
        try:
            if kind == "ok":
                self.send_body(resource(parts[1]), self.range_start())
            elif kind == "slow":
                self.send_body(resource(parts[1]), self.range_start(), paced=True)
            elif kind in ("reset", "short", "stall"):
                start = self.range_start()
                if start is None:
                    self.send_body(resource(parts[2]), None, int(parts[1]), kind)
                else:
                    self.send_body(resource(parts[2]), start)
            elif kind == "416":
                body = resource(parts[1])
                start = self.range_start()
                if start is not None and start >= size_of(body):
                    self.send_page(416, {"Content-Range": "bytes */%d" % size_of(body)})
                else:
                    self.send_body(body, start)
            elif kind == "nolength":
                self.send_body(resource(parts[1]), self.range_start(), length=self.range_start() is None)
            elif kind == "badrange":
                self.send_body(resource(parts[2]), self.range_start(), served_from=int(parts[1]))
            elif kind == "changed":
                body = resource(parts[2])
                start = self.range_start()
                if start is None:
                    self.send_body(body, None, int(parts[1]), "reset", etag='"old"', content=len(body) + 7)
                else:
                    self.send_body(body, start, etag='"new"')
            elif kind == "redirect":
                port = self.server.server_address[1]
                targets = {"ftp": "ftp://127.0.0.1:21/installer.exe", "file": "file:///C:/windows/notepad.exe",
                           "ok": "http://127.0.0.1:%d/ok/installer.exe%s" % (port, self.path),
                           "userinfo": "http://user:secret@127.0.0.1:%d/auth401%s" % (port, self.path)}
                self.send_page(int(parts[1]), {"Location": targets[parts[2]]})
            elif kind == "sparse":
                self.send_body(SparseBody(int(parts[1])), self.range_start())
            elif kind == "endless":
                self.send_response(200)
                self.send_header("Content-Type", "application/octet-stream")
                self.send_header("Connection", "close")
                self.end_headers()
                self.close_connection = True
                piece = body_bytes(0, 251 * 256)
                for _ in range((64 << 20) // len(piece)):
                    self.wfile.write(piece)
                self.wfile.flush()
                self.connection.shutdown(socket.SHUT_RDWR)
            elif kind == "then-reset":
                self.send_body(resource(parts[1]), self.range_start())
                self.reset_next = True
            elif kind == "auth401":
                self.send_page(401, {"WWW-Authenticate": 'Basic realm="tests"'})
            elif kind == "norange":
                self.send_body(resource(parts[1]))
            elif kind == "status":
                self.send_page(int(parts[1]))
            elif kind == "headers-only":
                self.send_response(200)
                self.send_header("Content-Length", parts[1])
                self.end_headers()
                self.wfile.flush()
                self.close_connection = True
                self.connection.shutdown(socket.SHUT_RDWR)
            elif kind == "headers-only-then-ok":
                with seen_lock:
                    seen[self.path] = seen.get(self.path, 0) + 1
                    count = seen[self.path]
                if count > int(parts[1]):
                    self.send_body(resource(parts[2]))
                else:
                    self.send_headers_then_close(parts[2])
            elif kind == "headers-only-then-status":
                with seen_lock:
                    seen[self.path] = seen.get(self.path, 0) + 1
                    count = seen[self.path]
                if count > 1:
                    self.send_page(int(parts[1]))
                else:
                    self.send_headers_then_close(parts[2])
            elif kind == "busy":
                if self.count_request() > int(parts[1]):
                    self.send_body(resource(parts[4]), self.range_start())
                else:
                    after = parts[3]
                    if after.startswith("s") and after[1:].isdigit():
                        after = after[1:]
                    elif after.startswith("d") and after[1:].isdigit():
                        after = email.utils.formatdate(time.time() + int(after[1:]), usegmt=True)
                    self.send_page(int(parts[2]), {} if after == "none" else {"Retry-After": after})
            elif kind == "trickle":
                start = self.range_start()
                if start is not None:
                    self.send_body(resource(parts[2]), start)
                else:
                    self.send_body(resource(parts[2]), None, 0, "trickle")
                    body = resource(parts[2])
                    for offset in range(size_of(body)):
                        self.wfile.write(next(chunks(body, offset, offset + 1)))
                        self.wfile.flush()
                        time.sleep(int(parts[1]) / 1000)
            elif kind in ("trickle-always", "byte-stall"):
                body = resource(parts[1] if kind == "byte-stall" else parts[2])
                start = self.range_start()
                self.send_body(body, start, 0, "trickle")
                offset = start or 0
                while offset < size_of(body):
                    self.wfile.write(next(chunks(body, offset, offset + 1)))
                    self.wfile.flush()
                    offset += 1
                    if kind == "byte-stall":
                        self.wait_for_client_to_go()
                        break
                    time.sleep(int(parts[1]) / 1000)
            elif kind == "steady":
                rate = int(parts[1])
                body = resource(parts[2])
                self.send_body(body, None, 0, "trickle")
                piece = max(1, rate // 10)
                for offset in range(0, size_of(body), piece):
                    self.wfile.write(next(chunks(body, offset, min(size_of(body), offset + piece))))
                    self.wfile.flush()
                    time.sleep(0.1)
            elif kind == "unannounced":
                self.send_unannounced(resource(parts[1]), self.range_start())
            elif kind == "drop":
                self.close_connection = True
                self.connection.shutdown(socket.SHUT_RDWR)
            elif kind == "hang":
                self.wait_for_client_to_go()
            elif kind == "loop":
                self.send_response(302)
                self.send_header("Location", self.path)
                self.send_header("Content-Length", "0")
                self.end_headers()
            else:
                self.send_error(404)
        except (BrokenPipeError, ConnectionResetError, OSError):
            self.close_connection = True


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    global log_path, files_dir
    port_file, log_path = sys.argv[1], sys.argv[2]
    files_dir = sys.argv[3] if len(sys.argv) > 3 else None
    open(log_path, "a").close()
    server = Server(("127.0.0.1", 0), Handler)
    with open(port_file + ".tmp", "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(port_file + ".tmp", port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
