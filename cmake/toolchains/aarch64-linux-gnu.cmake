# Cross-building for 64-bit ARM Linux on a Debian or Ubuntu machine with the cross compiler
# (g++-aarch64-linux-gnu) and the arm64 packages of the libraries (multiarch: libicu-dev:arm64,
# libgtest-dev:arm64, ...). Tests and build steps that run a program go through qemu-aarch64
# (Debian: qemu-user), so the whole test suite runs on an x86-64 machine.
#
#   cmake -S . -B build-aarch64 -G Ninja --toolchain cmake/toolchains/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# Libraries and headers of the target only; programs (perl, gzip, ...) of the build machine.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")

# The arm64 C library of multiarch sits in /lib/aarch64-linux-gnu, where the target's dynamic
# loader looks, so qemu needs no prefix of its own.
find_program(TEXTKIT_QEMU_AARCH64 NAMES qemu-aarch64 qemu-aarch64-static)
if(TEXTKIT_QEMU_AARCH64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TEXTKIT_QEMU_AARCH64})
endif()
