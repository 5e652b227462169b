#!/bin/sh
# The README's two commands on a fresh machine, tried as a newcomer would:
# a minimal Debian made with debootstrap (DIR, by default a scratch
# directory), with only the README's prerequisites installed (g++, cmake,
# make, git), the repository cloned into it, `make run` given a script, and
# then `make test`, with nothing else installed by hand. Run by hand as
# root, with the network; not part of make test. Says how long each step
# took, and removes the machine afterwards.
set -eu
[ "$(id -u)" = 0 ] || { echo "fresh machine: debootstrap and chroot need root" >&2; exit 1; }
repository=$(cd "$(dirname "$0")/.." && pwd)
root=${1:-$(mktemp -d /tmp/payroll-fresh-XXXXXX)}
suite=${SUITE:-bookworm}
mirror=${MIRROR:-http://deb.debian.org/debian}
command -v debootstrap >/dev/null || apt-get install -y -q debootstrap >/dev/null

# Each mount is noted as soon as it is made; the machine is removed only
# once every one is undone, and never beyond its own file system.
mounted=
cleanup() {
    unmounted=yes
    for point in $mounted; do
        umount -R "$root/$point" 2>/dev/null || umount -l "$root/$point" 2>/dev/null || unmounted=no
    done
    if [ $unmounted = yes ]; then
        rm -rf --one-file-system "$root"
    else
        echo "fresh machine: $root is left, as some of it could not be unmounted" >&2
    fi
}
trap cleanup EXIT

step() {
    name=$1
    shift
    start=$(date +%s)
    if "$@" >"$root.$name.log" 2>&1; then
        echo "$name: $(($(date +%s) - start)) s"
    else
        echo "$name: failed after $(($(date +%s) - start)) s; the end of $root.$name.log:"
        tail -30 "$root.$name.log"
        exit 1
    fi
}
inside() {
    chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 sh -c "$1"
}

step debootstrap debootstrap --variant=minbase "$suite" "$root" "$mirror"
for point in proc sys dev; do
    mkdir -p "$root/$point"
done
mount -t proc proc "$root/proc" && mounted="$mounted proc"
mount --rbind /sys "$root/sys" && mounted="$mounted sys"
mount --make-rslave "$root/sys"
mount --rbind /dev "$root/dev" && mounted="$mounted dev"
mount --make-rslave "$root/dev"
cp /etc/resolv.conf "$root/etc/resolv.conf"
step prerequisites inside "apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q g++ cmake make git"
step clone git clone -q "$repository" "$root/root/payroll"
step make-run inside "cd /root/payroll && printf '7\nJoao\n1000 10 5 2 3 50\n-1\n' | make run | grep -q 'Salario LIQUIDO:	832.49'"
step make-test inside "cd /root/payroll && make test </dev/null"
echo "fresh machine: make run and make test passed on a fresh $suite"
