# Sourced after e2e_common.sh (or lib.sh) by the session-bus tests: a private session
# bus, and programs that answer line by line on named pipes (the watcher's D-Bus module
# in QUILLO_BUS_PROBE, clients in python). Every program started here is ended at exit.
#
# private_bus NAME: a dbus-daemon --session of its own in the scratch folder, as this
# script's user; BUS (and DBUS_SESSION_BUS_ADDRESS) name it, BUS_PID its process.
private_bus() {
  BUS="unix:path=$E2E_TMP/$1.sock"
  dbus-daemon --session --nofork --address="$BUS" 2>>"$E2E_LOG" &
  BUS_PID=$!
  on_exit "kill $BUS_PID 2>/dev/null"
  wait_for test -S "$E2E_TMP/$1.sock" || { fail "the session bus $1 did not start"; exit 1; }
  export DBUS_SESSION_BUS_ADDRESS=$BUS
}

declare -A PEER_TO PEER_FROM PEER_PID
# peer_open NAME COMMAND...: COMMAND started with its stdin and stdout on pipes; its first
# line (e.g. "ready ...") into REPLY.
peer_open() {
  local name=$1 to from
  shift
  rm -f "$E2E_TMP/$name.in" "$E2E_TMP/$name.out" "$E2E_TMP/$name.events"
  mkfifo "$E2E_TMP/$name.in" "$E2E_TMP/$name.out"
  chmod 666 "$E2E_TMP/$name.in" "$E2E_TMP/$name.out"
  : >"$E2E_TMP/$name.events"
  "$@" <"$E2E_TMP/$name.in" >"$E2E_TMP/$name.out" 2>>"$E2E_LOG" &
  PEER_PID[$name]=$!
  on_exit "kill ${PEER_PID[$name]} 2>/dev/null"
  exec {to}<>"$E2E_TMP/$name.in" {from}<>"$E2E_TMP/$name.out"
  PEER_TO[$name]=$to PEER_FROM[$name]=$from
  REPLY=""
  read -t "$E2E_WAIT" -r REPLY <&"$from"
}
# peer_line NAME: the next line NAME prints that is not an event ("event ..." lines go
# to its event list), into REPLY; false when none comes in E2E_WAIT seconds.
peer_line() {
  local line
  while read -t "$E2E_WAIT" -r line <&"${PEER_FROM[$1]}"; do
    if [[ $line == event\ * ]]; then echo "$line" >>"$E2E_TMP/$1.events"; else REPLY=$line; return 0; fi
  done
  REPLY="(no answer)"
  return 1
}
# peer NAME LINE: sends LINE, its answer into REPLY.
peer() {
  echo "$2" >&"${PEER_TO[$1]}"
  peer_line "$1"
}
# peer_event NAME EVENT: true once NAME has told "event EVENT" (one already told is taken
# first, and taken only once); false when it has not in E2E_WAIT seconds.
peer_event() {
  local line end
  if grep -qxF "event $2" "$E2E_TMP/$1.events"; then
    # Taken: a later wait for the same event needs a new one.
    awk -v e="event $2" 'done || $0 != e {print; next} {done = 1}' "$E2E_TMP/$1.events" >"$E2E_TMP/$1.events.new"
    mv "$E2E_TMP/$1.events.new" "$E2E_TMP/$1.events"
    return 0
  fi
  deadline "$E2E_WAIT"
  end=$REPLY
  while ! passed "$end"; do
    read -t 1 -r line <&"${PEER_FROM[$1]}" || continue
    [ "$line" == "event $2" ] && return 0
    echo "$line" >>"$E2E_TMP/$1.events"
  done
  return 1
}
# peer_no_event NAME EVENT: NAME has not told "event EVENT" (so far, without waiting).
peer_no_event() {
  local line
  while read -t 0.01 -r line <&"${PEER_FROM[$1]}"; do echo "$line" >>"$E2E_TMP/$1.events"; done
  ! grep -qxF "event $2" "$E2E_TMP/$1.events"
}
# peer_end NAME: NAME ended by SIGTERM (a client so leaves the bus), waited for.
peer_end() {
  kill -TERM "${PEER_PID[$1]}" 2>/dev/null
  wait "${PEER_PID[$1]}" 2>/dev/null
  return 0
}
# peer_exit NAME: NAME's exit code into REPLY once it has ended by itself; "running" when
# it has not in E2E_WAIT seconds. Not in a subshell: only this shell can wait for it.
peer_exit() {
  REPLY=running
  wait_for bash -c "! kill -0 ${PEER_PID[$1]} 2>/dev/null" || return 0
  wait "${PEER_PID[$1]}"
  REPLY=$?
}
