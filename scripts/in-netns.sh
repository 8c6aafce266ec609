#!/bin/sh
# Runs a command inside a fresh network namespace that has only loopback, so that nothing the
# command does (a name look-up included) can leave the machine:  in-netns.sh CMD [ARG...]
# The namespace has a unique name and is deleted afterwards, also when the command fails;
# processes the command left running in it are ended first. Needs root (CI runs as root).
set -eu
[ $# -gt 0 ] || { echo "usage: in-netns.sh CMD [ARG...]" >&2; exit 2; }
sudo=""
[ "$(id -u)" = 0 ] || sudo=sudo
name="chainer-test-$$-$(od -An -N4 -tx4 /dev/urandom | tr -d ' ')"
cleanup() {
    for pid in $($sudo ip netns pids "$name" 2>/dev/null); do
        $sudo kill "$pid" 2>/dev/null || true
    done
    $sudo ip netns delete "$name" 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM
$sudo ip netns add "$name"
$sudo ip netns exec "$name" ip link set lo up
set +e
if [ -n "$sudo" ]; then
    $sudo ip netns exec "$name" sudo -E -u "$(id -un)" "$@"
else
    ip netns exec "$name" "$@"
fi
rc=$?
set -e
exit $rc
