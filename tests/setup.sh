#!/bin/sh
# Installs the Debian packages of a list that are missing: the list given,
# or tests/packages (what make test needs) when none is; tests/cross/packages
# is what make cross needs. With apt-get when run as root, through sudo when
# the user may use it, and otherwise stops at once with the one command to
# run. With everything there it installs nothing and asks for nothing.
# Elsewhere than on Debian or Ubuntu it does nothing: each test whose tool
# is missing says which.
set -eu
list=${1:-$(dirname "$0")/packages}
command -v dpkg-query >/dev/null 2>&1 && command -v apt-get >/dev/null 2>&1 || exit 0
packages=$(sed 's/#.*//' "$list")
# A package is named alone, for this machine, or with the architecture it
# is for (libstdc++6:arm64).
native=$(dpkg --print-architecture)
installed=$(dpkg-query -W -f='${Package}:${Architecture} ${Status}\n' $packages 2>/dev/null |
    sed -n 's/ install ok installed$//p')
# What installed packages provide counts as installed too (a nodejs that
# carries npm provides npm).
provided=$(dpkg-query -W -f='${Status}|${Provides}\n' 2>/dev/null | sed -n 's/^install ok installed|//p' |
    tr ',' '\n' | sed 's/(.*)//; s/ //g' | grep . || true)
missing=
for package in $packages; do
    case $package in
        *:*) echo "$installed" | grep -qxF "$package" ;;
        *) echo "$installed" | grep -qxF -e "$package:$native" -e "$package:all" ||
            echo "$provided" | grep -qxF "$package" ;;
    esac || missing="$missing $package"
done
[ -n "$missing" ] || exit 0
# Another architecture's packages need it among dpkg's first.
architectures=
for architecture in $(echo "$missing" | tr ' ' '\n' | sed -n 's/.*://p' | sort -u); do
    [ "$architecture" = "$native" ] || dpkg --print-foreign-architectures | grep -qxF "$architecture" ||
        architectures="$architectures $architecture"
done

if [ "$(id -u)" = 0 ]; then
    as_root=
elif command -v sudo >/dev/null 2>&1 && { sudo -n true 2>/dev/null || [ -t 0 ]; }; then
    as_root=sudo
else
    echo "These Debian packages of $list are needed and not installed:$missing" >&2
    echo "Install them as root, then run make again:" >&2
    for architecture in $architectures; do
        echo "    dpkg --add-architecture $architecture" >&2
    done
    [ -z "$architectures" ] || echo "    apt-get update" >&2
    echo "    apt-get install$missing" >&2
    exit 1
fi
echo "Installing the Debian packages of $list that are missing:$missing"
apt_install() {
    $as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q$missing
}
for architecture in $architectures; do
    $as_root dpkg --add-architecture "$architecture"
done
# Package lists that are missing or old, or of an architecture just added,
# are fetched first, once.
if [ -n "$architectures" ] || ! apt_install; then
    $as_root apt-get update -q && apt_install
fi
