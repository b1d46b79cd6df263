#!/bin/sh
# Installs the build into a fresh prefix, runs the installed tool from there
# and builds a C program and a CMake project against the installed library,
# with no change to the environment.
set -eu
build=$1
src=$2
cmake=${CMAKE_COMMAND:-cmake}
prefix=$(mktemp -d /tmp/qor-install-XXXXXX)
trap 'rm -rf "$prefix"' EXIT

"$cmake" --install "$build" --prefix "$prefix" >/dev/null

for f in bin/brenvik include/qor.h include/qorresrc.h include/qorcty.h include/qorgrd.h \
         include/qorupa.h include/qorraw.h lib/libqor.a lib/pkgconfig/qor.pc \
         lib/cmake/qor/qorConfig.cmake share/man/man1/brenvik.1 share/qor/qor.reg share/qor/sao.cty \
         share/qor/units.lup; do
    [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done

out=$("$prefix/bin/brenvik" -ba -va=Pmb 500)
echo "$out" | grep -q '5574.4312 meters' || { echo "installed tool: $out"; exit 1; }

# A C program through pkg-config alone.
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
cc -std=c11 -Wall -Wextra -Werror -o "$prefix/cprog" "$src/install/cprog.c" \
   $(pkg-config --cflags --libs qor)
"$prefix/cprog"

# A C++ program through find_package(qor).
"$cmake" -S "$src/install/cmake_consumer" -B "$prefix/consumer" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
"$cmake" --build "$prefix/consumer" >/dev/null
"$prefix/consumer/consumer"
echo "install test passed"
