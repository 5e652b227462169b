#!/bin/sh
# make package's Debian package: its metadata and contents, and that it
# installs and removes cleanly (as root only: elsewhere that part is skipped).
set -eu
cd "$1"
rm -f payroll_*.deb
cpack -G DEB >/dev/null
deb=$(ls payroll_*.deb)

fail() {
    echo "package: $*" >&2
    exit 1
}
field() {
    dpkg-deb -f "$deb" "$1"
}

[ "$(field Package)" = payroll ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$(./payroll --version | cut -d' ' -f2)" ] || fail "Version '$(field Version)' is not the program's"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
field Maintainer | grep -q '<.*@.*>' || fail "no Maintainer address"
field Description | grep -q 'payroll calculator' || fail "no Description"
for library in libc6 libstdc++6; do
    field Depends | grep -q "$library" || fail "Depends lacks $library: '$(field Depends)'"
done
contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
for file in ./usr/bin/payroll ./usr/bin/keycodes ./usr/share/man/man1/payroll.1; do
    echo "$contents" | grep -qx "$file" || fail "$file is not in the package"
done

if [ "$(id -u)" != 0 ]; then
    echo "package: not root, so the package was not installed"
    exit 77
fi
if dpkg -s payroll >/dev/null 2>&1; then
    echo "package: a payroll package is installed already and was left as it is"
    exit 77
fi
dpkg -i "$deb" >/dev/null
printf '7\nJoao\n1000 10 5 2 3 50\n-1\n' | /usr/bin/payroll 2>&1 | grep -q 'Salario LIQUIDO:	832.49' ||
    { dpkg -r payroll >/dev/null; fail "the installed payroll does not work"; }
[ "$(man -w payroll)" = /usr/share/man/man1/payroll.1 ] || { dpkg -r payroll >/dev/null; fail "man does not find the page"; }
dpkg -r payroll >/dev/null
for file in /usr/bin/payroll /usr/bin/keycodes /usr/share/man/man1/payroll.1; do
    [ ! -e "$file" ] || fail "$file is left after removal"
done
if dpkg -s payroll 2>/dev/null | grep -q '^Status: install ok'; then
    fail "still installed after removal"
fi
echo "package: $deb installs and removes cleanly"
