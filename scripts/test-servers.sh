#!/bin/sh
# The servers of the network tests, started and stopped around them (a ctest fixture):
#   test-servers.sh start BUILD_DIR    generates a test CA and certificates, the files to
#                                      serve and the configuration, starts nginx and the
#                                      scripted server on free ports of 127.0.0.1, trusts the
#                                      CA in the prefix the tests run in (CHAINER_WINEPREFIX, else
#                                      BUILD_DIR/wineprefix) and writes the ports to
#                                      BUILD_DIR/netfixture-<prefix name>/servers.txt
#                                      and, as root, mounts a 256 KiB tmpfs at small-disk/ there
#   test-servers.sh stop BUILD_DIR     stops both servers by their PIDs, removes the trust and
#                                      unmounts the small disk
# Refuses to start outside a network namespace that has only loopback (scripts/in-netns.sh):
# a name the tests look up must never reach a resolver off this machine.
set -eu
action=$1
build=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")/.." && pwd)
# One fixture per prefix: the test command runs the prefixes of its OS matrix side by side.
prefix=${CHAINER_WINEPREFIX:-$build/wineprefix}
dir="$build/netfixture-$(basename "$prefix")"
python=/usr/bin/python3
export WINEPREFIX="$prefix"

loopback_only() {
    [ "$(ls /sys/class/net)" = "lo" ]
}

ca_keys() {
    # The registry keys that hold the trusted CA, in both registry views.
    sha1=$(cat "$dir/ca.sha1" 2>/dev/null) || return 0
    echo "HKLM\\Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\$sha1"
    echo "HKLM\\Software\\Wow6432Node\\Microsoft\\SystemCertificates\\Root\\Certificates\\$sha1"
}

stop() {
    for name in nginx scripted ftp ftpnorest ftpauth refusing; do
        if [ -f "$dir/$name.pid" ]; then
            kill "$(cat "$dir/$name.pid")" 2>/dev/null || true
            rm -f "$dir/$name.pid"
        fi
    done
    for key in $(ca_keys); do
        "$build/wine-exec" reg delete "$key" /f >/dev/null 2>&1 || true
    done
    if mountpoint -q "$dir/small-disk" 2>/dev/null; then umount "$dir/small-disk" || true; fi
}

small_disk() {
    # A disk that fills up, for the full-disk test: a small tmpfs, which only root can mount.
    # The marker says it is mounted; without it the test skips.
    [ "$(id -u)" = 0 ] || return 0
    mkdir -p "$dir/small-disk"
    mount -t tmpfs -o size=256k,mode=0777 tmpfs "$dir/small-disk" 2>/dev/null || return 0
    : >"$dir/small-disk/mounted"
}

free_ports() {
    $python -c '
import socket
socks = [socket.socket() for _ in range(int(__import__("sys").argv[1]))]
for s in socks: s.bind(("127.0.0.1", 0))
print(" ".join(str(s.getsockname()[1]) for s in socks))' "$1"
}

certificates() {
    cd "$dir"
    for ca in ca other-ca; do
        openssl req -x509 -newkey rsa:2048 -nodes -keyout $ca.key -out $ca.pem -days 2 -subj "/CN=Chainer $ca" \
            -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null
    done
    # Wine ignores IP entries of the subjectAltName: the address is a DNS entry as well.
    printf 'subjectAltName=DNS:127.0.0.1,DNS:localhost,IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' >server.ext
    for ca in ca other-ca; do
        openssl req -newkey rsa:2048 -nodes -keyout $ca-server.key -out $ca-server.csr -subj "/CN=127.0.0.1" 2>/dev/null
        openssl x509 -req -in $ca-server.csr -CA $ca.pem -CAkey $ca.key -CAcreateserial -days 2 -extfile server.ext \
            -out $ca-server.pem 2>/dev/null
        cat $ca-server.pem $ca.pem >$ca-chain.pem
    done
    openssl x509 -in ca.pem -outform DER -out ca.der
    sha1sum ca.der | cut -c1-40 | tr a-f A-F >ca.sha1
    # The store's Blob value: serialized properties, 3 = SHA-1 hash, 0x20 = the certificate.
    $python - ca.der "$(cat ca.sha1)" >ca.reg <<'PY'
import struct, sys
der = open(sys.argv[1], "rb").read()
sha1 = bytes.fromhex(sys.argv[2])
blob = b"".join(struct.pack("<III", pid, 1, len(data)) + data for pid, data in ((3, sha1), (0x20, der)))
hexed = ",".join("%02x" % b for b in blob)
print("Windows Registry Editor Version 5.00\r")
for root in ("Software", "Software\\Wow6432Node"):
    print("\r\n[HKEY_LOCAL_MACHINE\\%s\\Microsoft\\SystemCertificates\\Root\\Certificates\\%s]\r" % (root, sys.argv[2]))
    print('"Blob"=hex:%s\r' % hexed)
PY
    cd - >/dev/null
}

content() {
    mkdir -p "$dir/www/auth"
    # Byte i of a served file is i % 251, like the scripted server's bodies.
    $python -c '
import sys
for name, size in (("small.bin", 1000), ("big.bin", 300000)):
    open(sys.argv[1] + "/" + name, "wb").write(bytes(i % 251 for i in range(size)))' "$dir/www"
    cp "$dir/www/small.bin" "$dir/www/auth/small.bin"
    cp "$build/RecordingInstaller.exe" "$dir/www/installer.exe"
    # An installer of more than 1 MiB, for transfers resumed from that offset.
    cp "$dir/www/installer.exe" "$dir/www/big-installer.exe"
    truncate -s 2500000 "$dir/www/big-installer.exe"
    : >"$dir/www/empty.bin"
    (cd "$dir/www" && md5sum small.bin big.bin installer.exe big-installer.exe >MD5SUMS)
    (cd "$dir/www" && sha256sum small.bin big.bin installer.exe big-installer.exe >SHA256SUMS)
    # The installers made with makensis (tests/fixtures/nsis), with their MD5 and SHA-256.
    for f in "$build"/fixtures/nsis/*.exe; do
        [ -f "$f" ] || continue
        cp "$f" "$dir/www/"
        (cd "$dir/www" && md5sum "$(basename "$f")" >>MD5SUMS && sha256sum "$(basename "$f")" >>SHA256SUMS)
    done
    # The signed installers (tests/fixtures/signed), under signed/.
    if [ -d "$build/fixtures/signed" ]; then
        mkdir -p "$dir/www/signed"
        cp "$build"/fixtures/signed/*.exe "$dir/www/signed/"
        (cd "$dir/www" && md5sum signed/*.exe >>MD5SUMS && sha256sum signed/*.exe >>SHA256SUMS)
    fi
    # User "a b" with password "p@ss:w" (written %20, %40 and %3A in URLs).
    printf 'a b:%s\n' "$(openssl passwd -apr1 'p@ss:w')" >"$dir/htpasswd"
}

nginx_conf() {
    http=$1 https=$2 untrusted=$3
    cat >"$dir/nginx.conf" <<CONF
daemon off;
master_process off;
worker_processes 1;
pid $dir/nginx.run.pid;
error_log $dir/nginx-error.log;
events { worker_connections 256; }
http {
    log_format tests '\$server_port \$request_uri \$status "\$http_range"';
    access_log $dir/nginx-access.log tests;
    default_type application/octet-stream;
    sendfile on;
    client_body_temp_path $dir/tmp/body;
    proxy_temp_path $dir/tmp/proxy;
    fastcgi_temp_path $dir/tmp/fastcgi;
    uwsgi_temp_path $dir/tmp/uwsgi;
    scgi_temp_path $dir/tmp/scgi;
    server {
        listen 127.0.0.1:$http;
        root $dir/www;
        location /auth/ { auth_basic "tests"; auth_basic_user_file $dir/htpasswd; }
        location /slow/ { limit_rate 128k; alias $dir/www/; }
        location /to-https/ { rewrite ^/to-https/(.*)\$ https://127.0.0.1:$https/\$1 redirect; }
    }
    server {
        listen 127.0.0.1:$https ssl;
        ssl_certificate $dir/ca-chain.pem;
        ssl_certificate_key $dir/ca-server.key;
        root $dir/www;
        location /to-http/ { rewrite ^/to-http/(.*)\$ http://127.0.0.1:$http/\$1 redirect; }
        # Answers that are not the resource: an error page, redirects WinINet does not follow.
        location /e503/ { return 503; }
        location /to-ftp/ { return 302 ftp://127.0.0.1:21/installer.exe; }
        location /to-file/ { return 302 file:///C:/windows/notepad.exe; }
        location /moved308/ { return 308 https://127.0.0.1:$https/installer.exe; }
    }
    server {
        listen 127.0.0.1:$untrusted ssl;
        ssl_certificate $dir/other-ca-chain.pem;
        ssl_certificate_key $dir/other-ca-server.key;
        root $dir/www;
    }
}
CONF
}

wait_for() {
    for _ in $(seq 100); do
        [ -s "$1" ] && return 0
        sleep 0.05
    done
    return 1
}

ftp_server() {
    name=$1
    shift
    $python "$here/tests/servers/ftp_server.py" --root "$dir/www" --port-file "$dir/$name.port" \
        --log "$dir/$name.log" "$@" >"$dir/$name.out" 2>&1 </dev/null &
    echo $! >"$dir/$name.pid"
    wait_for "$dir/$name.port" || { echo "$name server did not start" >&2; cat "$dir/$name.out" >&2; exit 1; }
}

refusing_server() {
    # Ports that refuse the first 1 or 3 connections of every download; it watches loopback's
    # packets, which only root may (the back-off test skips without it).
    [ "$(id -u)" = 0 ] || return 0
    $python "$here/tests/servers/refusing_server.py" "$dir/refusing.port" "$dir/refusing.log" \
        "$dir/www/installer.exe" 1 3 >"$dir/refusing.out" 2>&1 </dev/null &
    echo $! >"$dir/refusing.pid"
    wait_for "$dir/refusing.port" || { echo "refusing server did not start" >&2; cat "$dir/refusing.out" >&2; exit 1; }
}

start() {
    if ! loopback_only; then
        echo "test-servers.sh: refusing to start: this network namespace has more than loopback" \
             "($(ls /sys/class/net | tr '\n' ' ')). Run the network tests through scripts/in-netns.sh" \
             "(scripts/test.sh does)." >&2
        exit 1
    fi
    stop
    rm -rf "$dir"
    mkdir -p "$dir/tmp"
    small_disk
    certificates
    content
    set -- $(free_ports 3)
    nginx_conf "$1" "$2" "$3"
    nginx -p "$dir" -c "$dir/nginx.conf" -e "$dir/nginx-error.log" >"$dir/nginx.out" 2>&1 </dev/null &
    echo $! >"$dir/nginx.pid"
    $python "$here/tests/servers/scripted_server.py" "$dir/scripted.port" "$dir/scripted.log" "$dir/www" \
        >"$dir/scripted.out" 2>&1 </dev/null &
    echo $! >"$dir/scripted.pid"
    wait_for "$dir/scripted.port" || { echo "scripted server did not start" >&2; cat "$dir/scripted.out" >&2; exit 1; }
    # FTP: REST honoured, anonymous and a user ("a b", "p@ss:w"); REST refused; the user only.
    ftp_server ftp --rest accept --anonymous --user 'a b:p@ss:w'
    ftp_server ftpnorest --rest refuse --anonymous
    ftp_server ftpauth --user 'a b:p@ss:w'
    refusing_server
    wait_for "$dir/nginx.run.pid" || { echo "nginx did not start" >&2; cat "$dir/nginx-error.log" >&2; exit 1; }
    "$build/wine-exec" reg import "$dir/ca.reg" >/dev/null 2>&1 || { echo "cannot trust the test CA" >&2; exit 1; }
    printf 'http=%s\nhttps=%s\nuntrusted=%s\nscripted=%s\n' "$1" "$2" "$3" "$(cat "$dir/scripted.port")" \
        >"$dir/servers.txt"
    for name in ftp ftpnorest ftpauth; do
        printf '%s=%s\n' $name "$(cat "$dir/$name.port")" >>"$dir/servers.txt"
    done
    [ ! -f "$dir/refusing.port" ] || cat "$dir/refusing.port" >>"$dir/servers.txt"
    cat "$dir/servers.txt"
}

case $action in
    start) start ;;
    stop) stop ;;
    *) echo "usage: test-servers.sh start|stop BUILD_DIR" >&2; exit 2 ;;
esac
