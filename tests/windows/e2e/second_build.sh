#!/usr/bin/env bash
# second_build.sh SOURCE_DIR WORK_DIR OLDER_VERSION
# Builds the saver and its packages once more from a copy of the tree in another folder
# (WORK_DIR/again), then in the same copy under a lower version (WORK_DIR/older): each
# gets Quillomarent.scr, its debug information and its MSI and zips. Only the saver's own
# targets are built. The same copy also gives the Debian package of the hack
# (WORK_DIR/again/deb), built with the native preset and dated by the source tree's last
# commit, as a clone would be.
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 SOURCE_DIR WORK_DIR OLDER_VERSION" >&2; exit 2; }
src=$(realpath "$1") work=$(realpath -m "$2") older=$3
rm -rf "$work"
mkdir -p "$work/tree" "$work/again" "$work/older"
tar -C "$src" --exclude=./build --exclude=./.git -cf - . | tar -C "$work/tree" -xf -

# build VERSION_OVERRIDE OUT: the preset's settings, without the tests.
build() {
  cmake --preset windows -S "$work/tree" -DBUILD_TESTING=OFF "-DQUILLO_VERSION_OVERRIDE=$1" \
    >"$work/configure.log" 2>&1 ||
    { tail -n 30 "$work/configure.log"; exit 1; }
  cmake --build "$work/tree/build/windows" -j 4 --target quillo_packages >"$work/build.log" 2>&1 ||
    { tail -n 30 "$work/build.log"; exit 1; }
  cp "$work/tree/build/windows/bin/Quillomarent.scr" "$work/tree/build/windows/bin/Quillomarent.scr.debug" \
    "$work/tree/build/windows/dist/"Quillomarent-*-x64.* "$work/tree/build/windows/dist/"Quillomarent-*-x64-debug.zip "$2/"
}
# The first as the tree says; the second reuses every object but the version block's.
build "" "$work/again"
build "$older" "$work/older"

# Only the package's own targets; cpack installs what they made.
export SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH=$(git -C "$src" log -1 --format=%ct)
cmake --preset native -S "$work/tree" -DBUILD_TESTING=OFF >"$work/configure-native.log" 2>&1 ||
  { tail -n 30 "$work/configure-native.log"; exit 1; }
cmake --build "$work/tree/build/native" -j 4 --target quillomarent_linux quillo_manpage quillo_debian_docs \
  >"$work/build-native.log" 2>&1 || { tail -n 30 "$work/build-native.log"; exit 1; }
cpack --config "$work/tree/build/native/CPackConfig.cmake" -G DEB -B "$work/again/deb" >"$work/cpack.log" 2>&1 ||
  { tail -n 30 "$work/cpack.log"; exit 1; }
