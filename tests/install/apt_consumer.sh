#!/usr/bin/env bash
# Runs inside a clean Debian root (see .ci/packages): installs the packages in /debs with apt,
# which must find every dependency in the distribution, then builds the consumer in /consumer
# against them with CMake and with pkg-config, shared and static, and runs each. The static
# programs run with libtextkit.so.1 moved away, so they show they do not need it. With
# /foreign-debs, that folder's packages of another architecture are installed beside.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
for package in libtextkit1 libtextkit-dev textkit-tools libicu-dev; do
    if dpkg-query -W -f '${Status}' "$package" 2>/dev/null | grep -q 'ok installed'; then
        echo "the root is not clean: $package is installed"; exit 1
    fi
done
apt-get update -qq
apt-get install -y -qq --no-install-recommends /debs/*.deb >/tmp/apt.log 2>&1 ||
    { cat /tmp/apt.log; echo "apt could not install the packages"; exit 1; }
dpkg-query -W -f '   installed ${Package} ${Version} (${Architecture}, Multi-Arch: ${Multi-Arch})\n' \
    libtextkit1 libtextkit-dev textkit-tools
dpkg-query -W -f '   with ${Package} ${Version}\n' libicu-dev

textkit --version
[ "$(printf 'Man' | textkit base64)" = "TWFu" ] || { echo "textkit base64 is wrong"; exit 1; }
man -w textkit >/dev/null 2>&1 || [ -f /usr/share/man/man1/textkit.1.gz ] ||
    { echo "no manual page"; exit 1; }

version=$(pkg-config --modversion textkit)
for kind in shared static; do
    cmake -S /consumer -B "/tmp/cmake-$kind" -DTEXTKIT_KIND=$kind >/dev/null
    cmake --build "/tmp/cmake-$kind" >/dev/null
    cp "/tmp/cmake-$kind/consumer" "/tmp/consumer-cmake-$kind"
done
for module in textkit textkit-static; do
    # shellcheck disable=SC2046
    c++ -std=c++17 /consumer/main.cpp -o "/tmp/consumer-pc-$module" \
        -DTEXTKIT_EXPECTED_VERSION="\"$version\"" $(pkg-config --cflags --libs "$module")
done
/tmp/consumer-cmake-shared
/tmp/consumer-pc-textkit

libdir=$(dirname "$(dpkg -L libtextkit1 | grep '/libtextkit\.so\.1$')")
mkdir /tmp/hidden
mv "$libdir"/libtextkit.so* /tmp/hidden/
for program in /tmp/consumer-cmake-static /tmp/consumer-pc-textkit-static; do
    echo "   $(basename "$program"), without libtextkit.so:"
    "$program"
done
if /tmp/consumer-pc-textkit 2>/dev/null; then
    echo "the shared consumer ran without libtextkit.so: the check proves nothing"; exit 1
fi
mv /tmp/hidden/* "$libdir"/

if [ -d /foreign-debs ]; then
    # The library and its development files of another architecture, beside this one's: dpkg
    # refuses unless every file both install is the same.
    foreign=$(dpkg-deb -f "$(ls /foreign-debs/libtextkit1_*.deb)" Architecture)
    dpkg --add-architecture "$foreign"
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends /foreign-debs/*.deb >/tmp/apt.log 2>&1 ||
        { cat /tmp/apt.log; echo "apt could not install the $foreign packages beside"; exit 1; }
    dpkg-query -W -f '   installed ${Package}:${Architecture} ${Version} (Multi-Arch: ${Multi-Arch})\n' \
        "libtextkit1:$foreign" "libtextkit-dev:$foreign"
    /tmp/consumer-pc-textkit  # this architecture's still runs
fi
echo "apt install and consumers ok"
