#!/bin/sh
# make package's Debian package: its metadata and contents, and that it
# installs and removes cleanly (as root only: elsewhere that part is skipped).
set -eu
command -v dpkg-shlibdeps >/dev/null || { echo "dpkg-shlibdeps is missing: install the Debian package dpkg-dev"; exit 1; }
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
field Description | grep -q 'pay statements calculator' || fail "no Description"
for library in libc6 libstdc++6; do
    field Depends | grep -q "$library" || fail "Depends lacks $library: '$(field Depends)'"
done
contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
files="./usr/bin/payroll ./usr/bin/keycodes ./usr/share/man/man1/payroll.1.gz ./usr/share/man/man1/keycodes.1.gz
./usr/share/doc/payroll/copyright ./usr/share/doc/payroll/changelog.gz"
for file in $files; do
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
for page in payroll keycodes; do
    [ "$(man -w $page)" = /usr/share/man/man1/$page.1.gz ] || { dpkg -r payroll >/dev/null; fail "man does not find $page"; }
done
/usr/bin/payroll --version | grep -q "^payroll $(field Version)\$" || { dpkg -r payroll >/dev/null; fail "--version is not the package's"; }
dpkg -r payroll >/dev/null
for file in $files; do
    [ ! -e "${file#.}" ] || fail "${file#.} is left after removal"
done
[ ! -e /usr/share/doc/payroll ] || fail "/usr/share/doc/payroll is left after removal"
if dpkg -s payroll 2>/dev/null | grep -q '^Status: install ok'; then
    fail "still installed after removal"
fi
echo "package: $deb installs and removes cleanly"
