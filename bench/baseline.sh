#!/usr/bin/env bash
# baseline.sh PRESET [REV]: builds the tree as it stood at git revision REV (default
# $QUILLO_BASELINE, else e77539b, the last head before the one frame loop) with preset
# PRESET into build/baseline/<preset>, once per revision, and prints the directory of
# its programs. The benches run it beside the current build to print before and after
# in one run. Needs a git checkout; the build log is build/baseline/<preset>.log.
set -eu
preset=$1
rev=${2:-${QUILLO_BASELINE:-e77539b}}
root=$(cd "$(dirname "$0")/.." && pwd)
base="$root/build/baseline"
tree="$base/tree-$rev"
mkdir -p "$base"
if [ ! -d "$tree" ]; then
  # An archive, not a worktree: nothing registered in the repository, nothing to prune.
  mkdir -p "$tree.part"
  git -C "$root" archive "$rev" | tar -x -C "$tree.part"
  mv "$tree.part" "$tree"
fi
log="$base/$preset.log"
native_bin=""
# The Windows tree takes its image generator from the native tree of the same revision.
[ "$preset" = windows ] && native_bin=$("$0" native "$rev")
(cd "$tree" && cmake --preset "$preset" ${native_bin:+-DQUILLO_NATIVE_BIN="$native_bin"} >"$log" 2>&1 &&
  cmake --build --preset "$preset" -j "$(nproc)" >>"$log" 2>&1) ||
  { echo "baseline.sh: building $rev ($preset) failed; see $log" >&2; exit 1; }
echo "$tree/build/$preset/bin"
