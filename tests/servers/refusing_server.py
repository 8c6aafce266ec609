#!/usr/bin/python3
"""A server that refuses the first connections, for the back-off tests.

  refusing_server.py PORT_FILE LOG_FILE BODY_FILE K [K...]

For each K it takes a free port of 127.0.0.1 and writes "refuseK=PORT" to PORT_FILE. A port is
bound but not listening until K connections have been refused there (the kernel answers their
SYN with a reset, as a host with no server does); then it listens, answers one GET with BODY_FILE
(200, Content-Length, Connection: close) and goes back to refusing K more. A refusal is seen on
a packet socket of loopback, so this needs root (CAP_NET_RAW).

LOG_FILE gets one line per connection: "<seconds since the epoch> <port> refused|served".
"""
import os
import socket
import struct
import sys
import threading
import time

ETH_P_IP = 0x0800
PACKET_OUTGOING = 4


class Port:
    def __init__(self, refusals):
        self.refusals = refusals
        self.seen = 0
        self.sock = self.bound(0)
        self.port = self.sock.getsockname()[1]

    def bound(self, port):
        sock = socket.socket()
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        sock.bind(("127.0.0.1", port))
        return sock


def log(line):
    with log_lock, open(log_path, "a") as f:
        f.write("%.3f %s\n" % (time.time(), line))


def serve(port):
    while True:
        port.listening.wait()
        port.listening.clear()
        conn, _ = port.sock.accept()
        # Closed first, so that the next connection is refused until K more have been.
        port.sock.close()
        port.sock = port.bound(port.port)
        log("%d served" % port.port)
        with conn:
            conn.settimeout(30)
            request = b""
            while b"\r\n\r\n" not in request:
                data = conn.recv(4096)
                if not data:
                    break
                request += data
            conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\nConnection: close\r\n\r\n" % len(body) + body)


def watch(ports):
    """Counts the SYNs that meet a port not listening; the K-th makes it listen."""
    by_number = {p.port: p for p in ports}
    sniffer = socket.socket(socket.AF_PACKET, socket.SOCK_RAW, socket.htons(ETH_P_IP))
    sniffer.bind(("lo", 0))
    while True:
        frame, address = sniffer.recvfrom(256)
        if address[2] == PACKET_OUTGOING:
            continue  # loopback shows each packet twice
        ip = frame[14:]
        if len(ip) < 20 or ip[9] != socket.IPPROTO_TCP:
            continue
        tcp = ip[(ip[0] & 0x0F) * 4:]
        if len(tcp) < 14:
            continue
        destination = struct.unpack("!H", tcp[2:4])[0]
        flags = tcp[13]
        port = by_number.get(destination)
        if port is None or not (flags & 0x02) or (flags & 0x10):
            continue
        # The SYNs come in rounds of K refused and one served; this thread may see the served
        # one only after it was accepted, so it counts rounds rather than asking the socket.
        port.seen += 1
        if port.seen > port.refusals:
            port.seen = 0
            continue
        log("%d refused" % destination)
        if port.seen == port.refusals:
            port.sock.listen(4)
            port.listening.set()


def main():
    global log_path, body, log_lock
    port_file, log_path, body_file = sys.argv[1:4]
    with open(body_file, "rb") as f:
        body = f.read()
    log_lock = threading.Lock()
    ports = [Port(int(k)) for k in sys.argv[4:]]
    for port in ports:
        port.listening = threading.Event()
        threading.Thread(target=serve, args=(port,), daemon=True).start()
    watcher = threading.Thread(target=watch, args=(ports,), daemon=True)
    watcher.start()
    time.sleep(0.2)
    with open(port_file + ".tmp", "w") as f:
        for port in ports:
            f.write("refuse%d=%d\n" % (port.refusals, port.port))
    os.replace(port_file + ".tmp", port_file)
    watcher.join()


if __name__ == "__main__":
    main()
