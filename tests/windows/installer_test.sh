#!/bin/sh
# The Windows installer under the suite's wine: it installs quietly, the
# installed payroll.exe writes for a script what the POSIX program writes,
# and it uninstalls without a trace (files, folder, uninstall entry).
#   installer_test.sh WINE_PREFIX MSI POSIX_PAYROLL
set -eu
export WINEPREFIX="$1" WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
msi=$2
posix=$3
command -v wine >/dev/null || { echo "wine is missing: install the Debian packages wine and wine64"; exit 1; }
[ -f "$msi" ] || { echo "$msi is missing: make windows-installer builds it (Debian: wixl)"; exit 1; }
folder="$WINEPREFIX/drive_c/Program Files/payroll"
uninstall_entries() {
    wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s </dev/null 2>/dev/null |
        grep -c 'DisplayName.*payroll' || true
}
fail() {
    echo "installer: $*"
    wine msiexec /x "$msi" /qn </dev/null >/dev/null 2>&1 || true
    exit 1
}

wine msiexec /i "$msi" /qn </dev/null >/dev/null 2>&1 || fail "msiexec /i failed"
for file in payroll.exe keycodes.exe payroll.txt LICENSE.txt; do
    [ -f "$folder/$file" ] || fail "$file was not installed"
done
[ "$(uninstall_entries)" -ge 1 ] || fail "no uninstall entry after installing"
grep -q 'EXIT STATUS' "$folder/payroll.txt" || fail "payroll.txt holds no manual"

script=$(mktemp)
trap 'rm -f "$script"' EXIT
printf '7\nJoao\n1000 10 5 2 3 50\n2\nAna\n2000 0 0 0 0 0\n-1\n' > "$script"
expected=$("$posix" < "$script" 2>/dev/null | od -c)
got=$(wine "$folder/payroll.exe" < "$script" 2>/dev/null | od -c)
[ "$got" = "$expected" ] || fail "the installed payroll.exe writes something else than the POSIX program"
version=$(wine "$folder/payroll.exe" --version </dev/null 2>/dev/null | tr -d '\r')
[ "$version" = "$("$posix" --version)" ] || fail "installed version '$version' is not the POSIX program's"

wine msiexec /x "$msi" /qn </dev/null >/dev/null 2>&1 || fail "msiexec /x failed"
[ ! -e "$folder" ] || fail "$folder is left after uninstalling"
[ "$(uninstall_entries)" -eq 0 ] || fail "the uninstall entry is left"
echo "installer: $(basename "$msi") installs, runs and uninstalls cleanly"
