#!/bin/sh
# Installs the build into a fresh prefix, runs the installed tool from there
# and builds a C program and a CMake project against the installed library,
# with no change to the environment; then the same for the netCDF access
# layer, builds and runs the installed examples, and checks that no
# installed program loads netCDF.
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
         share/qor/units.lup share/qor/station_ids.tbl bin/qormap share/man/man1/qormap.1 bin/qorgrib share/man/man1/qorgrib.1 \
         bin/qorsound share/man/man1/qorsound.1 share/qor/soundings/capped_severe.txt \
         share/qor/soundings/stable_winter.txt share/qor/soundings/moist_tropical.txt \
         lib/libqor_netcdf.a lib/pkgconfig/qor-netcdf.pc lib/cmake/qor/qorNetcdfTargets.cmake \
         share/man/man3/qor.3 share/doc/qor/README.md share/doc/qor/examples/CMakeLists.txt \
         share/doc/qor/examples/options.c share/doc/qor/examples/station.cpp \
         share/doc/qor/examples/dates.c share/doc/qor/doc/diagram-skewt.svg; do
    [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done

out=$("$prefix/bin/brenvik" -ba -va=Pmb 500)
echo "$out" | grep -q '5574.4312 meters' || { echo "installed tool: $out"; exit 1; }
out=$("$prefix/bin/qorsound" "$prefix/share/qor/soundings/capped_severe.txt")
echo "$out" | grep -q 'CAPE (positive area) *4242 J/kg' || { echo "installed qorsound: $out"; exit 1; }

# A C program through pkg-config alone.
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
cc -std=c11 -Wall -Wextra -Werror -o "$prefix/cprog" "$src/install/cprog.c" \
   $(pkg-config --cflags --libs qor)
"$prefix/cprog"

# A C++ program through find_package(qor).
"$cmake" -S "$src/install/cmake_consumer" -B "$prefix/consumer" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
"$cmake" --build "$prefix/consumer" >/dev/null
"$prefix/consumer/consumer"

# The same without pkg-config's netCDF module: a consumer of qor::qor alone
# needs no netCDF.
"$cmake" -S "$src/install/cmake_consumer" -B "$prefix/consumer-nonetcdf" -DCMAKE_PREFIX_PATH="$prefix" \
    -DPKG_CONFIG_EXECUTABLE=/bin/false >/dev/null
"$cmake" --build "$prefix/consumer-nonetcdf" >/dev/null
"$prefix/consumer-nonetcdf/consumer"

# The netCDF access layer: a C program through pkg-config qor-netcdf, a C++
# program through find_package(qor) and qor::netcdf.
cc -std=c11 -Wall -Wextra -Werror -o "$prefix/cnetcdf" "$src/install/cnetcdf.c" \
   $(pkg-config --cflags --libs qor-netcdf)
"$prefix/cnetcdf" "$prefix/c.nc"
"$cmake" -S "$src/install/cmake_netcdf_consumer" -B "$prefix/netcdf_consumer" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
"$cmake" --build "$prefix/netcdf_consumer" >/dev/null
"$prefix/netcdf_consumer/netcdf_consumer" "$prefix/cxx.nc"

# The installed examples, built by their own CMake project against the
# installed library, run on the installed data.
"$cmake" -S "$prefix/share/doc/qor/examples" -B "$prefix/examples" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
"$cmake" --build "$prefix/examples" >/dev/null
"$prefix/examples/example_options" -df= -ba -in=2.5 x.txt | grep -q '^interval: 2.5$' ||
    { echo "installed example_options failed"; exit 1; }
"$prefix/examples/example_station" -df= -ba -fp="$prefix/share/qor" KDEN | grep -q '^domain: pstereo' ||
    { echo "installed example_station failed"; exit 1; }
qortz=EST:-5 "$prefix/examples/example_dates" -df= -ba 202403051830 | grep -q '^date label: 1330 EST' ||
    { echo "installed example_dates failed"; exit 1; }

# Only programs that use the layer load netCDF: not the installed ones (the
# layer's own consumers show that the check sees netCDF where it is).
for p in "$prefix"/bin/*; do
    if ldd "$p" 2>&1 | grep -i netcdf; then
        echo "installed program loads netCDF: $p"
        exit 1
    fi
done
for p in "$prefix/cnetcdf" "$prefix/netcdf_consumer/netcdf_consumer"; do
    ldd "$p" | grep -q libnetcdf || { echo "no netCDF seen in $p"; exit 1; }
done
echo "install test passed"
