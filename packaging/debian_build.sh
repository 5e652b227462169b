#!/bin/sh
# Builds the Debian packages, binary and source, as Debian builds them
# (dpkg-buildpackage and the rules in debian/), from a copy of the source
# in OUT, where they are left: OUT/payroll_VERSION_ARCH.deb and the rest.
# The source tree is left as it was. Any further arguments go to
# dpkg-buildpackage.
set -eu
source=$(cd "$(dirname "$0")/.." && pwd)
out=$1
shift
for tool in dpkg-buildpackage dpkg-parsechangelog dh; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: make setup installs what the package needs" >&2; exit 1; }
done
version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
rm -rf "$out"
mkdir -p "$out/payroll-$version"
# What a checkout holds but the source does not: the builds, the history.
(cd "$source" && tar -c --exclude=./.git --exclude='./build' --exclude='./build-*' --exclude='./obj-*' .) |
    tar -x -C "$out/payroll-$version"
cd "$out/payroll-$version"
dpkg-buildpackage -us -uc "$@"
