#!/bin/sh
# Installs the Debian packages that make test needs (tests/packages) and
# that are missing: with apt-get when run as root, through sudo when the
# user may use it, and otherwise stops at once with the one command to run.
# With everything there it installs nothing and asks for nothing. Elsewhere
# than on Debian or Ubuntu it does nothing: each test whose tool is missing
# says which.
set -eu
command -v dpkg-query >/dev/null 2>&1 && command -v apt-get >/dev/null 2>&1 || exit 0
packages=$(sed 's/#.*//' "$(dirname "$0")/packages")
installed=$(dpkg-query -W -f='${Package} ${Status}\n' $packages 2>/dev/null | sed -n 's/ install ok installed$//p')
missing=
for package in $packages; do
    echo "$installed" | grep -qx "$package" || missing="$missing $package"
done
[ -n "$missing" ] || exit 0

if [ "$(id -u)" = 0 ]; then
    as_root=
elif command -v sudo >/dev/null 2>&1 && { sudo -n true 2>/dev/null || [ -t 0 ]; }; then
    as_root=sudo
else
    echo "make test needs these Debian packages, which are not installed:$missing" >&2
    echo "Install them as root, then run make test again:" >&2
    echo "    apt-get install$missing" >&2
    exit 1
fi
echo "make test installs the Debian packages it needs:$missing"
apt_install() {
    $as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q$missing
}
# Package lists that are missing or old are fetched first, once.
apt_install || { $as_root apt-get update -q && apt_install; }
