#!/usr/bin/env bash
# Installs the library from existing build trees into a fresh temporary prefix, then builds and
# runs a small consumer with find_package(textkit) and with pkg-config. The prefix differs from
# the one configured, so both routes prove the installed files are relocatable.
#
#   tests/install/check.sh SHARED_BUILD [STATIC_BUILD]
#
# With a static build as well, both libraries go into the one prefix: the consumer is built
# against each (the static one must run with libtextkit.so hidden), and a plugin linking
# libtextkit.a must export none of the library's symbols. Last, a Debug build of this source
# is installed over a copy of the prefix and must change nothing that was there.
set -euo pipefail
build=${1:?usage: check.sh SHARED_BUILD [STATIC_BUILD]}
static_build=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/first" >/dev/null
if [ -n "$static_build" ]; then
    cmake --install "$static_build" --prefix "$work/first" >/dev/null
fi
# Move the whole tree: nothing inside may remember where it was installed.
mv "$work/first" "$work/prefix"
prefix="$work/prefix"
empty=$(find "$prefix" -type d -empty)
[ -z "$empty" ] || { echo "the install made empty folders:"; echo "$empty"; exit 1; }

# without_shared_library COMMAND...: runs COMMAND with libtextkit.so* renamed, so that a
# program that still needs the shared library cannot start.
without_shared_library() {
    local lib hidden=()
    for lib in "$prefix"/lib/libtextkit.so*; do
        mv "$lib" "$lib.hidden"
        hidden+=("$lib")
    done
    local rc=0
    LD_LIBRARY_PATH="$prefix/lib" "$@" || rc=$?
    for lib in "${hidden[@]}"; do mv "$lib.hidden" "$lib"; done
    return $rc
}

consumer() {  # consumer NAME [cmake arguments...]
    local name=$1
    shift
    cmake -S "$here/consumer" -B "$work/$name" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" "$@" \
        >/dev/null
    cmake --build "$work/$name" >/dev/null
    LD_LIBRARY_PATH="$prefix/lib" "$work/$name/consumer"
}

echo "-- consumer through find_package"
consumer cmake-default
if [ -n "$static_build" ]; then
    echo "-- consumer through find_package, COMPONENTS static"
    consumer cmake-static -DTEXTKIT_KIND=static
    if objdump -p "$work/cmake-static/consumer" | grep -q 'NEEDED.*libtextkit'; then
        echo "the static consumer needs libtextkit.so"; exit 1
    fi
    without_shared_library "$work/cmake-static/consumer"
fi

pcdir=$(dirname "$(find "$prefix" -name textkit.pc | head -n 1)")
pc_consumer() {  # pc_consumer MODULE: builds the consumer with pkg-config's flags for MODULE
    local flags version
    flags=$(PKG_CONFIG_PATH="$pcdir" pkg-config --cflags --libs "$1")
    version=$(PKG_CONFIG_PATH="$pcdir" pkg-config --modversion "$1")
    echo "   pkg-config --cflags --libs $1: $flags" | sed "s|$prefix|PREFIX|g"
    # shellcheck disable=SC2086
    c++ -std=c++17 "$here/consumer/main.cpp" -o "$work/pc-consumer-$1" \
        -DTEXTKIT_EXPECTED_VERSION="\"$version\"" $flags
}
echo "-- consumer through pkg-config"
pc_consumer textkit
LD_LIBRARY_PATH="$(PKG_CONFIG_PATH="$pcdir" pkg-config --variable=libdir textkit)" \
    "$work/pc-consumer-textkit"
if [ -n "$static_build" ]; then
    echo "-- consumer through pkg-config, textkit-static, run without libtextkit.so"
    pc_consumer textkit-static
    if objdump -p "$work/pc-consumer-textkit-static" | grep -q 'NEEDED.*libtextkit'; then
        echo "the consumer linked through textkit-static.pc needs libtextkit.so"; exit 1
    fi
    without_shared_library "$work/pc-consumer-textkit-static"
fi

"$here/readme_snippets.sh" "$prefix"

echo "-- a consumer with another ICU major version is stopped at configure time"
# An ICU 99 installation, as far as finding it goes: its version header and library names.
fake_icu="$work/icu99"
mkdir -p "$fake_icu/include/unicode" "$fake_icu/lib/pkgconfig"
printf '#define U_ICU_VERSION "99.1"\n' >"$fake_icu/include/unicode/uvernum.h"
: >"$fake_icu/include/unicode/utypes.h"
: >"$fake_icu/lib/libicuuc.so"
if cmake -S "$here/consumer" -B "$work/icu99-build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
        -DICU_ROOT="$fake_icu" >"$work/icu99.log" 2>&1; then
    echo "find_package(textkit) accepted ICU 99"; exit 1
fi
grep -q 'was built against ICU [0-9]*, but this project' "$work/icu99.log" || {
    cat "$work/icu99.log"; echo "no clear message about the ICU version"; exit 1; }
sed -n 's/^ *\(textkit [0-9.]* was built against ICU [0-9]*\).*/   \1 .../p' "$work/icu99.log"
printf 'Name: icu-uc\nDescription: ICU\nVersion: 99.1\nLibs: -licuuc\n' \
    >"$fake_icu/lib/pkgconfig/icu-uc.pc"
if PKG_CONFIG_PATH="$fake_icu/lib/pkgconfig:$pcdir" pkg-config --cflags textkit \
        >"$work/icu99-pc.log" 2>&1; then
    echo "pkg-config accepted ICU 99 for textkit"; exit 1
fi
sed 's/^/   /' "$work/icu99-pc.log"

if [ -x "$prefix/bin/textkit" ]; then
    echo "-- the installed tool finds the installed library"
    "$prefix/bin/textkit" --version
    encoded=$(printf 'Man' | "$prefix/bin/textkit" base64)
    [ "$encoded" = "TWFu" ] || { echo "installed textkit base64 gave '$encoded'"; exit 1; }
fi

echo "-- exported symbols"
lib=$(find "$prefix" -name 'libtextkit.so.1' | head -n 1)
soname=$(objdump -p "$lib" | awk '/SONAME/ {print $2}')
[ "$soname" = "libtextkit.so.1" ] || { echo "SONAME is '$soname'"; exit 1; }
# The type string of BaseException::getType must be one object per process: exported, unique.
exported=$(nm -D --defined-only "$lib")
grep -q 'getType.*EXCEPTION_TYPE' <<<"$exported" || {
    echo "BaseException::getType's EXCEPTION_TYPE is not exported"; exit 1; }
# Nothing but the public interface is exported: every defined dynamic symbol belongs to a public
# class or function (or is a standard-library template instantiation or its type information,
# which carry default visibility by the standard library's own declaration). Internals, in textkit::internal, never
# leak: the pattern for the textkit namespace admits only names that start with a capital.
leaks=$(c++filt <<<"$exported" | awk '{ $1 = ""; $2 = ""; sub(/^  /, ""); print }' |
    grep -vE '^(StringUtils::|Base64Base::|Base64::|FileStream::)' |
    grep -vE '^(BaseException|BadFileException)::' |
    grep -vE '^(typeinfo|typeinfo name|vtable) for (Base64Base|Base64|FileStream|BaseException|BadFileException)$' |
    grep -vE '^guard variable for BaseException::getType' |
    grep -vE '^(EMPTY_STRING|DEFAULT_DELIMITER|LOCAL_HOST)(\[abi:cxx11\])?$' |
    grep -vE '^((typeinfo|typeinfo name|vtable) for )?textkit::[A-Z]' |
    grep -vE '^((typeinfo|typeinfo name|vtable|guard variable) for )?std::' || true)
if [ -n "$leaks" ]; then
    echo "symbols exported beyond the public interface:"; echo "$leaks"; exit 1
fi

if [ -n "$static_build" ]; then
    echo "-- a plugin linking libtextkit.a exports none of the library's symbols"
    archive=$(find "$prefix" -name 'libtextkit.a' | head -n 1)
    # What the archive defines (its weak definitions are inline code that a plugin compiled
    # with default visibility emits and exports as its own).
    nm -C --defined-only "$archive" 2>/dev/null | awk '$2 ~ /^[TDBR]$/ { $1 = ""; $2 = "";
        sub(/^  /, ""); print }' | sort -u >"$work/archive-symbols"
    [ -s "$work/archive-symbols" ] || { echo "no symbols read from $archive"; exit 1; }
    for visibility in default hidden; do
        hidden=OFF
        [ "$visibility" = hidden ] && hidden=ON
        cmake -S "$here/plugin" -B "$work/plugin-$visibility" -G Ninja \
            -DCMAKE_PREFIX_PATH="$prefix" -DPLUGIN_HIDDEN=$hidden >/dev/null
        cmake --build "$work/plugin-$visibility" >/dev/null
        plugin="$work/plugin-$visibility/libplug.so"
        if objdump -p "$plugin" | grep -q 'NEEDED.*libtextkit'; then
            echo "the plugin needs libtextkit.so instead of containing the archive"; exit 1
        fi
        nm -DC --defined-only "$plugin" | awk '{ $1 = ""; $2 = ""; sub(/^  /, ""); print }' |
            sort -u >"$work/plugin-$visibility.symbols"
        reexported=$(comm -12 "$work/archive-symbols" "$work/plugin-$visibility.symbols")
        if [ -n "$reexported" ]; then
            echo "the $visibility-visibility plugin re-exports the library:"
            echo "$reexported"; exit 1
        fi
        status=$(python3 -c 'import ctypes, sys; print(ctypes.CDLL(sys.argv[1]).plug_run())' \
                 "$plugin")
        [ "$status" = 0 ] || { echo "plug_run() returned $status"; exit 1; }
    done
    # Compiled with hidden visibility, the plugin exports its entry point and, at most,
    # standard-library code (which the standard headers declare with default visibility), but
    # no name of the library's interface.
    echo "   nm -DC --defined-only libplug.so (hidden visibility):"
    nm -DC --defined-only "$work/plugin-hidden/libplug.so" | sed 's/^/     /'
    foreign=$(grep -E 'textkit|StringUtils|Base64|FileStream|Exception|EMPTY_STRING|DEFAULT_DELIMITER|LOCAL_HOST' \
        "$work/plugin-hidden.symbols" || true)
    if [ -n "$foreign" ]; then
        echo "the hidden-visibility plugin exports:"; echo "$foreign"; exit 1
    fi
fi
echo "-- a Debug build installed over a copy of the prefix changes nothing that was there"
source_dir=$(cd "$here/../.." && pwd)
cmake -S "$source_dir" -B "$work/debug-build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DBUILD_SHARED_LIBS=ON -DTEXTKIT_BUILD_TOOLS=ON -DTEXTKIT_BUILD_TESTS=OFF \
    -DTEXTKIT_BUILD_BENCHMARKS=OFF -DTEXTKIT_BUILD_EXAMPLES=OFF >/dev/null
cmake --build "$work/debug-build" -j "${JOBS:-$(nproc)}" >/dev/null
cp -a "$prefix" "$work/debug-prefix"
inventory() {  # every file with its checksum, every link with its target
    (cd "$1" && { find . -type f -exec md5sum {} + && find . -type l -printf '%p -> %l\n'; } |
        LC_ALL=C sort)
}
inventory "$work/debug-prefix" >"$work/before-debug"
cmake --install "$work/debug-build" --prefix "$work/debug-prefix" >/dev/null
inventory "$work/debug-prefix" >"$work/after-debug"
changed=$(LC_ALL=C comm -23 "$work/before-debug" "$work/after-debug")
if [ -n "$changed" ]; then
    echo "the Debug install changed or removed:"; echo "$changed"; exit 1
fi
LC_ALL=C comm -13 "$work/before-debug" "$work/after-debug" | sed 's/^[0-9a-f]*  //; s/^/   added: /'
[ -f "$(dirname "$(find "$work/debug-prefix" -name textkit.pc | head -n 1)")/textkitd.pc" ] || {
    echo "the Debug install has no textkitd.pc"; exit 1; }
echo "install check ok"
