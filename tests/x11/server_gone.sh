#!/usr/bin/env bash
# The X server gone while the hack sets up: however early it goes, the hack ends with
# exit code 1 and one line, never by a signal inside the GL driver (which talks to the
# server past Xlib, so Xlib's handler for a lost connection never hears of it). Each run
# starts a fresh Xvfb, starts the hack once the server takes connections and kills the
# server D milliseconds later, D from 0 to 20 in turn: the server goes before the
# connection, during GLX's first queries, while the context is made and during the first
# frames. With a window of its own and with --root.
. "$(dirname "$0")/lib.sh"

# gone_runs NAME RUNS HACK_ARGS...: one line per run in $E2E_TMP/NAME.runs, "RUN D HOW"
# (HOW "exit N" or "signal N"), the hack's stderr in NAME.RUN.err. Killing the server is
# the event under test, at a chosen moment; then each run waits for the hack's exit.
gone_runs() {
  perl -e '
    use strict; use POSIX (); use Time::HiRes qw(usleep);
    my ($hack, $prefix, $runs, @args) = @ARGV;
    for my $run (0 .. $runs - 1) {
      pipe(my $r, my $w) or die "pipe: $!";
      my $x = fork() // die "fork: $!";
      if ($x == 0) {
        close $r;
        POSIX::dup2(fileno($w), 3) or POSIX::_exit(127);
        open(STDIN, "<", "/dev/null"); open(STDOUT, ">", "/dev/null"); open(STDERR, ">", "/dev/null");
        exec("Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-noreset", "-screen", "0", "320x240x24");
        POSIX::_exit(127);
      }
      close $w;
      my $display = <$r> // die "Xvfb named no display";
      chomp $display;
      close $r;
      until (system("xdpyinfo -display :$display >/dev/null 2>&1") == 0) {
        waitpid($x, POSIX::WNOHANG()) == 0 or die "Xvfb :$display ended before it took a connection";
        usleep(10000);
      }
      my $delay = $run % 21;
      my $h = fork() // die "fork: $!";
      if ($h == 0) {
        open(STDERR, ">", "$prefix.$run.err"); open(STDOUT, ">", "/dev/null");
        exec($hack, "--display", ":$display", @args);
        POSIX::_exit(127);
      }
      usleep($delay * 1000);
      kill "KILL", $x;
      waitpid($x, 0);
      # A hang guard, never reached by a hack that ends as it should.
      local $SIG{ALRM} = sub { kill "KILL", $h };
      alarm 60;
      waitpid($h, 0);
      alarm 0;
      my $how = ($? & 127) ? "signal " . ($? & 127) : "exit " . ($? >> 8);
      print "$run $delay $how\n";
    }' "$QUILLO_HACK" "$E2E_TMP/$1" "$2" "${@:3}" >"$E2E_TMP/$1.runs" 2>"$E2E_TMP/$1.perl"
}

# Lines a run may end with: the server gone before the connection, or after it.
ending='^quillomarent: (cannot open display '"'"':[0-9]+'"'"'|lost the connection to the X server)$'
for target in window root; do
  if ! gone_runs "$target" 84 "--$target" --frames 2; then
    fail "--$target: the runs could not be made: $(tail -n 3 "$E2E_TMP/$target.perl")"
    continue
  fi
  bad=0
  outcomes=""
  while read -r run delay how; do
    err="$E2E_TMP/$target.$run.err"
    lines=$(wc -l <"$err")
    outcomes+="$how, $lines line(s)"$'\n'
    if [ "$how" != "exit 1" ] || [ "$lines" -ne 1 ] || ! grep -Eq "$ending" "$err"; then
      bad=$((bad + 1))
      [ "$bad" -le 3 ] && echo "      run $run, server killed after $delay ms: $how, stderr: $(head -c 300 "$err")"
    fi
  done <"$E2E_TMP/$target.runs"
  expect_eq "--$target, the server killed 0 to 20 ms after the start: runs that did not end with exit 1 and one line" \
    0 "$bad"
  echo "      outcomes: $(sort <<<"${outcomes%$'\n'}" | uniq -c | tr -s ' ' | tr '\n' ';')"
done
