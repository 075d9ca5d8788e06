#!/usr/bin/env bash
# quillomarent-render on a full disk: a PNG, a PNG sequence and a WebP that do not fit
# exit 1 with one line naming the file and the system's reason, and leave no partial
# file and an older picture untouched. The disk is a 16 KB tmpfs mounted in a mount
# namespace of this test's own (a user namespace as well when not root); exit 77 (skip)
# where the system allows neither.
# usage: full_disk_test.sh QUILLOMARENT_RENDER
. "$(dirname "$0")/render_tool_lib.sh" "$1" full-disk

namespace=()
if unshare --user --map-root-user --mount true 2>/dev/null; then
  namespace=(unshare --user --map-root-user --mount)
elif [ "$(id -u)" -eq 0 ] && unshare --mount true 2>/dev/null; then
  namespace=(unshare --mount)
else
  echo "skipped: no mount namespace can be made here (unshare --user --mount and unshare --mount refused)"
  trap - EXIT
  rm -rf "$E2E_TMP"
  exit 77
fi

disk="$E2E_TMP/disk"
mkdir "$disk" "$E2E_TMP/results"
# Inside the namespace: mount the small disk, put an older picture on it, then each
# case's exit code, stderr and what the disk holds afterwards go to results/.
"${namespace[@]}" bash -c '
  set -u
  render=$1 disk=$2 results=$3
  mount -t tmpfs -o size=16k tmpfs "$disk" || exit 1
  echo "older picture" >"$disk/kept.png"
  run() {
    local name=$1
    shift
    # Mesa would warn on stderr where HOME has no cache folder it may make.
    MESA_SHADER_CACHE_DISABLE=true "$render" "$@" >/dev/null 2>"$results/$name.err"
    echo $? >"$results/$name.rc"
    (cd "$disk" && find . -mindepth 1 | sort) >"$results/$name.left"
  }
  run png --width 640 --height 360 --frames 1 --out "$disk/kept.png"
  run sequence --width 640 --height 360 --frames 2 --out-dir "$disk/frames"
  rm -rf "$disk/frames"
  run webp --width 480 --height 270 --frames 30 --out "$disk/moving.webp"
  cat "$disk/kept.png" >"$results/kept"
' bash "$render" "$disk" "$E2E_TMP/results"
status=$?
[ "$status" -eq 0 ] || { fail "the small disk could not be mounted (exit $status)"; exit; }

r="$E2E_TMP/results"
for row in "png|$disk/kept.png|./kept.png" "sequence|$disk/frames/frame-0001.png|./frames ./kept.png" \
  "webp|$disk/moving.webp|./kept.png"; do
  IFS='|' read -r name file holds <<<"$row"
  expect_eq "$name: exit code" 1 "$(cat "$r/$name.rc")"
  expect_eq "$name: message" "quillomarent-render: cannot write $file: No space left on device" "$(cat "$r/$name.err")"
  expect_eq "$name: what the disk holds afterwards" "$holds" "$(echo $(cat "$r/$name.left"))"
done
expect_eq "the older picture is untouched" "older picture" "$(cat "$r/kept")"
