# Cross-building for another Debian architecture with Debian's cross
# compiler for it (g++-aarch64-linux-gnu and the like), the programs and
# tests run under qemu-user (package qemu-user): make cross. The
# architecture is given by its Debian name: -DPAYROLL_ARCH=arm64.
set(CMAKE_SYSTEM_NAME Linux)

# Debian's name for each, its GNU triplet, and qemu-user's name for its
# processor.
foreach(entry arm64:aarch64-linux-gnu:aarch64 armhf:arm-linux-gnueabihf:arm s390x:s390x-linux-gnu:s390x
              riscv64:riscv64-linux-gnu:riscv64 ppc64el:powerpc64le-linux-gnu:ppc64le i386:i686-linux-gnu:i386)
  string(REPLACE ":" ";" names ${entry})
  list(GET names 0 architecture)
  if(architecture STREQUAL "${PAYROLL_ARCH}")
    list(GET names 1 triplet)
    list(GET names 2 processor)
  endif()
endforeach()
if(NOT triplet)
  message(FATAL_ERROR "PAYROLL_ARCH is '${PAYROLL_ARCH}'; make cross knows arm64, armhf, s390x, riscv64, ppc64el and i386")
endif()

set(CMAKE_SYSTEM_PROCESSOR ${processor})
set(CMAKE_CXX_COMPILER ${triplet}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Run with the cross toolchain's C and C++ libraries, the dynamic loader
# found under the prefix given with -L, and the libraries beside it alone:
# otherwise that loader takes this machine's /etc/ld.so.cache, which names
# the target's libraries wherever multiarch installed them
# (libstdc++6:arm64, for the Debian package's cross build), from another
# build of the C library than the loader's, and threads hang.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${processor} -L /usr/${triplet} -E LD_LIBRARY_PATH=/usr/${triplet}/lib)
# CMake's compiler checks are projects of their own, built with this file.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PAYROLL_ARCH)
