# Sourced after lib.sh: where the scene's spheres lie on a screenshot, measured by the
# native checker (quillo-e2e-spheres: the lit pixels of each region, their centre and
# their box). A sphere's shell is a faintly lit disc, so the centre of the lit pixels is
# the sphere's centre whatever its bolts and patches do.
[ -x "${QUILLO_SPHERES:-}" ] || { fail "QUILLO_SPHERES does not name the checker: '${QUILLO_SPHERES:-}'"; exit; }

# set_monitors absent|N: the "Monitors" value of the settings key.
set_monitors() {
  if [ "$1" == absent ]; then
    wine_reg delete "$SETTINGS_KEY" /v Monitors /f
  else
    wine_reg add "$SETTINGS_KEY" /v Monitors /t REG_DWORD /d "$1" /f
  fi
}

# measure FILE REGION...: a screenshot into FILE.png, and the checker's line for each
# region into SPHERES (one line a region).
measure() {
  local file=$1
  shift
  shot "$file.png" && convert "$file.png" "$file.ppm" && SPHERES=$("$QUILLO_SPHERES" "$file.ppm" "$@")
}
# near LINE X Y: the line's centre within 3 px of X,Y (the middle of an even span lies
# between two pixels).
near() {
  local x y
  IFS=, read -r x y <<<"$(field "$1" centre)"
  [ -n "$x" ] && [ -n "$y" ] && [ $((x - $2)) -le 3 ] && [ $(($2 - x)) -le 3 ] && [ $((y - $3)) -le 3 ] &&
    [ $(($3 - y)) -le 3 ]
}
# centred FILE REGION X Y [REGION X Y...]: one screenshot, each region's lit pixels
# centred near its X,Y.
centred() {
  local file=$1 regions=() i line
  shift
  for ((i = 1; i <= $#; i += 3)); do regions+=("${!i}"); done
  measure "$file" "${regions[@]}" || return 1
  i=1
  while read -r line; do
    local x=$((i + 1)) y=$((i + 2))
    near "$line" "${!x}" "${!y}" || return 1
    i=$((i + 3))
  done <<<"$SPHERES"
}
# wait_spheres FILE REGION X Y...: until a screenshot shows centred's picture;
# SPHERES holds the last measure either way.
wait_spheres() { wait_for centred "$@"; }
# whole LINE REGION_X REGION_Y REGION_W REGION_H: the line's box lies inside the region
# and touches none of its edges: a whole sphere, not one cut by the region's border.
whole() {
  local left top right bottom
  IFS=, read -r left top right bottom <<<"$(field "$1" box)"
  [ -n "$bottom" ] && [ "$left" -gt "$2" ] && [ "$top" -gt "$3" ] && [ "$right" -lt $(($2 + $4)) ] &&
    [ "$bottom" -lt $(($3 + $5)) ]
}
