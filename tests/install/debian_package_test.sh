#!/bin/sh
# The Debian package as Debian builds it (packaging/debian_build.sh: the
# rules in debian/, from a copy of the source), into OUT: twice, the second
# time without the build-time tests, to the same bytes; lintian on the
# .changes finds no error and no warning; its fields and files are the
# program's. Then, as root only, it is installed, its autopkgtest runs on
# this machine (the null runner), and it is removed, leaving nothing.
set -eu
out=$1
source=$(cd "$(dirname "$0")/../.." && pwd)

fail() {
    echo "debian package: $*" >&2
    exit 1
}
skip() {
    echo "debian package: $*"
    exit 77
}
for tool in dpkg-buildpackage dpkg-checkbuilddeps dh lintian autopkgtest; do
    command -v "$tool" >/dev/null || fail "$tool is missing: make setup installs what the package needs"
done
if ! unmet=$(cd "$source" && dpkg-checkbuilddeps 2>&1); then
    [ "$(id -u)" = 0 ] || skip "not root, so its build dependencies could not be installed: $unmet"
    needed=$(echo "$unmet" | sed -n 's/.*Unmet build dependencies: //p' | sed 's/([^)]*)//g; s/<[^>]*>//g')
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q $needed >/dev/null 2>&1 ||
        skip "its build dependencies could not be installed (no network?): $needed"
fi

rm -rf "$out"
sh "$source/packaging/debian_build.sh" "$out/first" >"$out.first.log" 2>&1 ||
    { tail -40 "$out.first.log"; fail "the build failed (all of it in $out.first.log)"; }
DEB_BUILD_OPTIONS=nocheck sh "$source/packaging/debian_build.sh" "$out/second" >"$out.second.log" 2>&1 ||
    { tail -40 "$out.second.log"; fail "the build without the tests failed (all of it in $out.second.log)"; }
version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
arch=$(dpkg --print-architecture)
deb=$out/first/payroll_${version}_${arch}.deb
[ -f "$deb" ] || fail "no $(basename "$deb") was built"
for first in "$out"/first/*.deb; do
    cmp "$first" "$out/second/$(basename "$first")" || fail "$(basename "$first") differs between two builds"
done
[ -f "$out/first/payroll_$version.dsc" ] || fail "no source package was built"

# lintian fails on an error or a warning, and says which; it also says
# that it runs as root.
tags=$(lintian --fail-on error,warning "$out/first/payroll_${version}_${arch}.changes" 2>&1) ||
    fail "lintian $(lintian --version | cut -d' ' -f2) says:
$tags"

field() {
    dpkg-deb -f "$deb" "$1"
}
unpacked=$out/unpacked
dpkg-deb -x "$deb" "$unpacked"
[ "$(field Package)" = payroll ] || fail "Package is '$(field Package)'"
[ "$("$unpacked/usr/bin/payroll" --version)" = "payroll $version" ] ||
    fail "the program says '$("$unpacked/usr/bin/payroll" --version)', the package $version: the versions of CMakeLists.txt and debian/changelog differ"
for library in libc6 libstdc++6; do
    field Depends | grep -q "$library" || fail "Depends lacks $library: '$(field Depends)'"
done
files="/usr/bin/payroll /usr/bin/keycodes /usr/share/man/man1/payroll.1.gz /usr/share/man/man1/keycodes.1.gz
/usr/share/doc/payroll/copyright /usr/share/doc/payroll/changelog.gz"
for file in $files; do
    [ -f "$unpacked$file" ] || fail "$file is not in the package"
done

[ "$(id -u)" = 0 ] || skip "not root, so the package was not installed nor its autopkgtest run"
dpkg -s payroll >/dev/null 2>&1 && skip "a payroll package is installed already and was left as it is"
removed() {
    dpkg -r payroll >/dev/null 2>&1 || true
}
trap removed EXIT
autopkgtest "$out/first/payroll_${version}_${arch}.changes" -- null >"$out.autopkgtest.log" 2>&1 ||
    { tail -40 "$out.autopkgtest.log"; fail "its autopkgtest failed (all of it in $out.autopkgtest.log)"; }
dpkg -s payroll 2>/dev/null | grep -q '^Status: install ok installed' || dpkg -i "$deb" >/dev/null
for page in payroll keycodes; do
    [ "$(man -w $page)" = /usr/share/man/man1/$page.1.gz ] || fail "man does not find $page"
done
dpkg -r payroll >/dev/null
for file in $files; do
    [ ! -e "$file" ] || fail "$file is left after removal"
done
[ ! -e /usr/share/doc/payroll ] || fail "/usr/share/doc/payroll is left after removal"
echo "debian package: built twice the same, lintian clean, its autopkgtest passed, installed and removed cleanly"
