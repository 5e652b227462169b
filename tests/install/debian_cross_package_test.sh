#!/bin/sh
# The Debian package cross-built for arm64 as Debian cross-builds it
# (packaging/debian_build.sh with -a arm64 -Pcross,nocheck: the compiler of
# crossbuild-essential-arm64, and the arm64 C and C++ libraries through
# multiarch, where dpkg-shlibdeps finds them), into OUT: lintian on its
# .changes finds no error and no warning, its dependencies are found, and
# unpacked into a scratch root its payroll runs under qemu-user the
# package's own scripted session: the worked example byte for byte, and a
# refusal.
set -eu
out=$1
source=$(cd "$(dirname "$0")/../.." && pwd)

fail() {
    echo "arm64 debian package: $*" >&2
    exit 1
}
for tool in dpkg-buildpackage lintian qemu-aarch64; do
    command -v "$tool" >/dev/null || fail "$tool is missing: make setup installs what the package needs"
done
for package in crossbuild-essential-arm64 libstdc++6:arm64; do
    dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q ' installed$' ||
        fail "$package is missing: make setup installs what the package needs"
done

rm -rf "$out"
sh "$source/packaging/debian_build.sh" "$out/build" -a arm64 -Pcross,nocheck >"$out.log" 2>&1 ||
    { tail -40 "$out.log"; fail "the build failed (all of it in $out.log)"; }
version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
deb=$out/build/payroll_${version}_arm64.deb
[ -f "$deb" ] || fail "no $(basename "$deb") was built"
[ "$(dpkg-deb -f "$deb" Architecture)" = arm64 ] || fail "its Architecture is '$(dpkg-deb -f "$deb" Architecture)'"
for library in libc6 libstdc++6; do
    dpkg-deb -f "$deb" Depends | grep -q "$library" || fail "Depends lacks $library: '$(dpkg-deb -f "$deb" Depends)'"
done
tags=$(lintian --fail-on error,warning "$out/build/payroll_${version}_arm64.changes" 2>&1) ||
    fail "lintian $(lintian --version | cut -d' ' -f2) says:
$tags"

root=$out/root
dpkg-deb -x "$deb" "$root"
# payroll on the PATH is the unpacked one, under qemu, with Debian's arm64
# libraries that its Depends name, installed through multiarch.
mkdir "$out/bin"
printf '#!/bin/sh\nexec qemu-aarch64 '\''%s'\'' "$@"\n' "$root/usr/bin/payroll" >"$out/bin/payroll"
chmod +x "$out/bin/payroll"
PATH=$out/bin:$PATH sh "$source/debian/tests/scripted-session" || fail "its payroll failed the scripted session under qemu"
echo "arm64 debian package: cross-built, lintian clean, its payroll right under qemu-user"
