#!/usr/bin/env bash
# Installs the library from an existing build tree into a fresh temporary prefix, then builds and
# runs a small consumer twice: once with find_package(textkit), once with pkg-config. The prefix
# differs from the one configured, so both routes prove the installed files are relocatable.
set -euo pipefail
build=${1:?usage: check.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/first" >/dev/null
# Move the whole tree: nothing inside may remember where it was installed.
mv "$work/first" "$work/prefix"
prefix="$work/prefix"

echo "-- consumer through find_package"
cmake -S "$here/consumer" -B "$work/cmake-build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/cmake-build" >/dev/null
LD_LIBRARY_PATH="$prefix/lib" "$work/cmake-build/consumer"

echo "-- consumer through pkg-config"
pcdir=$(dirname "$(find "$prefix" -name textkit.pc | head -n 1)")
flags=$(PKG_CONFIG_PATH="$pcdir" pkg-config --cflags --libs textkit)
# shellcheck disable=SC2086
c++ -std=c++17 "$here/consumer/main.cpp" -o "$work/pc-consumer" $flags
LD_LIBRARY_PATH="$(PKG_CONFIG_PATH="$pcdir" pkg-config --variable=libdir textkit)" "$work/pc-consumer"

echo "-- the installed tool finds the installed library"
"$prefix/bin/textkit" --version
encoded=$(printf 'Man' | "$prefix/bin/textkit" base64)
[ "$encoded" = "TWFu" ] || { echo "installed textkit base64 gave '$encoded'"; exit 1; }

echo "-- exported symbols"
lib=$(find "$prefix" -name 'libtextkit.so.1' | head -n 1)
soname=$(objdump -p "$lib" | awk '/SONAME/ {print $2}')
[ "$soname" = "libtextkit.so.1" ] || { echo "SONAME is '$soname'"; exit 1; }
# The type string of BaseException::getType must be one object per process: exported, unique.
exported=$(nm -D --defined-only "$lib")
grep -q 'getType.*EXCEPTION_TYPE' <<<"$exported" || {
    echo "BaseException::getType's EXCEPTION_TYPE is not exported"; exit 1; }
# Nothing but the public interface is exported: every defined dynamic symbol belongs to a public
# class or function (or is a standard-library template instantiation, which carries default
# visibility by the standard library's own declaration). Internals, in textkit::internal, never
# leak: the pattern for the textkit namespace admits only names that start with a capital.
leaks=$(c++filt <<<"$exported" | awk '{ $1 = ""; $2 = ""; sub(/^  /, ""); print }' |
    grep -vE '^(StringUtils::|Base64Base::|Base64::|FileStream::)' |
    grep -vE '^(BaseException|BadFileException)::' |
    grep -vE '^(typeinfo|typeinfo name|vtable) for (Base64Base|Base64|FileStream|BaseException|BadFileException)$' |
    grep -vE '^guard variable for BaseException::getType' |
    grep -vE '^(EMPTY_STRING|DEFAULT_DELIMITER|LOCAL_HOST)(\[abi:cxx11\])?$' |
    grep -vE '^((typeinfo|typeinfo name|vtable) for )?textkit::[A-Z]' |
    grep -vE '^std::' || true)
if [ -n "$leaks" ]; then
    echo "symbols exported beyond the public interface:"; echo "$leaks"; exit 1
fi
echo "install check ok"
