#!/bin/sh
# Installs the build into a scratch prefix and checks what a user gets:
# both programs, and a manual page that man renders without a warning.
set -eu
build=$1
command -v man >/dev/null || { echo "man is missing: install the Debian package man-db"; exit 1; }
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
for program in payroll keycodes; do
  test -x "$prefix/bin/$program" || { echo "bin/$program was not installed"; exit 1; }
done
for file in share/man/man1/payroll.1.gz share/man/man1/keycodes.1.gz share/doc/payroll/copyright share/doc/payroll/changelog.gz; do
  test -f "$prefix/$file" || { echo "$file was not installed"; exit 1; }
done

# man-db drops the formatter's warnings unless asked to keep them.
for page in payroll keycodes; do
  warnings=$(MAN_KEEP_STDERR=1 MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    echo "man warns about the page of $page:"; echo "$warnings"; exit 1
  fi
done
page=$prefix/share/man/man1/payroll.1.gz
rendered=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
for part in "EXIT STATUS" "BAD INPUT" "Continue key" "Pay rules" "Pay statement" "Entry dialogue"; do
  echo "$rendered" | grep -q "$part" || { echo "the page has no section '$part'"; exit 1; }
done

# The manual's header names the program's version: both come from one place.
version=$("$prefix/bin/payroll" --version | cut -d' ' -f2)
echo "$rendered" | grep -q "payroll $version" || { echo "the manual does not name version $version"; exit 1; }

# The installed program runs on its own.
out=$(printf '0\n' | setsid -w "$prefix/bin/payroll" </dev/stdin)
[ "$out" = "$(printf '\nEntre com o codigo do funcionario:\t')" ] || { echo "installed payroll: $out"; exit 1; }
