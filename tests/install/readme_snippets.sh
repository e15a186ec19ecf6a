#!/usr/bin/env bash
# Every code snippet of the README, built as it stands against an installed prefix:
#   ```cpp    each one a program: compiled and linked (warnings are errors);
#   ```cmake  each one a whole CMakeLists.txt for app.cpp (the README's first program):
#             configured, built and run; add_subdirectory gets this source tree at the path
#             the snippet names, FetchContent gets it through FETCHCONTENT_SOURCE_DIR_TEXTKIT;
#   ```sh     the pkg-config build commands, with /opt/textkit standing for the prefix, run
#             without the prefix on the loader's path (the static one needs no libtextkit.so).
#
#   tests/install/readme_snippets.sh PREFIX
set -euo pipefail
prefix=${1:?usage: readme_snippets.sh PREFIX}
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$source_dir/README.md" "$work" <<'PY'
import pathlib, re, sys
text = pathlib.Path(sys.argv[1]).read_text()
out = pathlib.Path(sys.argv[2])
counts = {}
for lang, body in re.findall(r"^```(cpp|cmake|sh)\n(.*?)^```$", text, flags=re.S | re.M):
    counts[lang] = counts.get(lang, 0) + 1
    (out / f"{lang}-{counts[lang]}").write_text(body)
PY
pcdir=$(dirname "$(find "$prefix" -name textkit.pc | head -n 1)")
libdir=$(PKG_CONFIG_PATH="$pcdir" pkg-config --variable=libdir textkit)
cp "$work/cpp-1" "$work/app.cpp"

for snippet in "$work"/cpp-*; do
    # shellcheck disable=SC2046
    c++ -std=c++17 -Wall -Wextra -Werror -x c++ "$snippet" -o "$snippet.out" \
        $(PKG_CONFIG_PATH="$pcdir" pkg-config --cflags --libs textkit) ||
        { echo "README: C++ snippet $(basename "$snippet") does not build:"; cat "$snippet"; exit 1; }
done
echo "-- README: $(find "$work" -name 'cpp-*.out' | wc -l) C++ snippets build"

for snippet in "$work"/cmake-*; do
    name=$(basename "$snippet")
    grep -q '^cmake_minimum_required' "$snippet" ||
        { echo "README: $name is not a whole CMakeLists.txt"; exit 1; }
    project="$work/$name-project"
    mkdir -p "$project"
    cp "$snippet" "$project/CMakeLists.txt"
    cp "$work/app.cpp" "$project/app.cpp"
    args=()
    sub=$(sed -n 's/^add_subdirectory(\([^ )]*\).*/\1/p' "$snippet")
    if [ -n "$sub" ]; then
        mkdir -p "$project/$(dirname "$sub")"
        ln -s "$source_dir" "$project/$sub"
    fi
    if grep -q 'FetchContent_Declare(textkit' "$snippet"; then
        args+=(-DFETCHCONTENT_SOURCE_DIR_TEXTKIT="$source_dir")
    fi
    cmake -S "$project" -B "$project/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" "${args[@]}" \
        >"$project/log" 2>&1 && cmake --build "$project/build" >>"$project/log" 2>&1 || {
        cat "$project/log"; echo "README: $name does not build:"; cat "$snippet"; exit 1; }
    LD_LIBRARY_PATH="$libdir" "$project/build/app" >/dev/null 2>&1 ||
        { echo "README: the program built by $name fails"; exit 1; }
    echo "-- README: $name ($(grep -oE 'find_package|add_subdirectory|FetchContent' "$snippet" |
        head -n 1)) builds and runs app.cpp"
done

built=0
for snippet in "$work"/sh-*; do
    grep -q 'pkg-config --cflags --libs textkit' "$snippet" || continue
    if grep -q 'textkit-static' "$snippet" && [ -z "$(find "$prefix" -name libtextkit.a)" ]; then
        echo "-- README: no libtextkit.a in the prefix, the textkit-static.pc command is left out"
        continue
    fi
    (cd "$work" && sed "s|/opt/textkit|$prefix|g" "$snippet" | bash -e >/dev/null 2>&1) ||
        { echo "README: this shell snippet fails:"; cat "$snippet"; exit 1; }
    built=$((built + 1))
done
[ "$built" -gt 0 ] || { echo "README: no pkg-config build command found"; exit 1; }
echo "-- README: $built pkg-config build command(s) build and run app.cpp"
