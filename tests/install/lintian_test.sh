#!/bin/sh
# Debian's own checker on make package's package: not one error or warning.
# An override would need its reason in a comment beside it; there is none.
set -eu
build=$1
command -v lintian >/dev/null || { echo "lintian is missing: install the Debian package lintian"; exit 1; }
command -v dpkg-shlibdeps >/dev/null || { echo "dpkg-shlibdeps is missing: install the Debian package dpkg-dev"; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
deb=$(ls "$out"/payroll_*.deb)
# Only its tags count; lintian also says that it runs as root.
tags=$(lintian "$deb" 2>/dev/null | grep -E '^[EW]: ' || true)
if [ -n "$tags" ]; then
    echo "lintian $(lintian --version | cut -d' ' -f2) on $(basename "$deb"):"
    echo "$tags"
    exit 1
fi
echo "lintian: $(basename "$deb") has no error and no warning"
