#!/bin/sh
# Fetches Debian's own kernel, the one the linux-image-amd64 package
# depends on, into DIR/vmlinuz, without installing it: the Linux console
# recorder and test boot it under QEMU. Does nothing when it is there.
set -eu
dir=$1
[ -s "$dir/vmlinuz" ] && exit 0
mkdir -p "$dir"
image=$(apt-cache depends linux-image-amd64 | sed -n 's/^ *Depends: \(linux-image-[^ ]*\)$/\1/p' | head -n 1)
if [ -z "$image" ]; then
    echo "no kernel package known to apt: run apt-get update" >&2
    exit 1
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
(cd "$scratch" && apt-get download "$image" >/dev/null 2>&1) || {
    echo "could not download $image (no network?)" >&2
    exit 1
}
dpkg-deb --fsys-tarfile "$scratch"/*.deb | tar -x -C "$scratch" --wildcards './boot/vmlinuz-*'
mv "$scratch"/boot/vmlinuz-* "$dir/vmlinuz"
echo "$image" > "$dir/kernel-package"
