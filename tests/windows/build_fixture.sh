#!/bin/sh
# Builds the Windows programs and installer before the tests that run them,
# so that a stale .exe or .msi is never tested: build_fixture.sh SOURCE BUILD.
set -eu
source=$1
build=$2
command -v x86_64-w64-mingw32-g++ >/dev/null ||
    { echo "the mingw-w64 compiler is missing: install the Debian package g++-mingw-w64-x86-64"; exit 1; }
command -v wixl >/dev/null || { echo "wixl is missing: install the Debian package wixl"; exit 1; }
cmake -S "$source" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$source/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target payroll keycodes console_mode installer >/dev/null
