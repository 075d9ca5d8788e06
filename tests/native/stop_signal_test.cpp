// AwaitStopSignal in a child process: a stop signal ends it by that signal, in set-up or
// in the loop and also when it came before the wait; a parent that has gone means exit 0,
// and one that goes during the wait ends it by the kernel's SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/linux/stop_signal.h"

namespace {

constexpr int CeilingMs = 30000;

void SleepMs(int ms) {
  const timespec pause = {0, ms * 1000000L};
  nanosleep(&pause, nullptr);
}

// How a process ended, as the test names it: "exit N", "signal N" or "running".
std::string Ending(int status) {
  if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "?";
}

// The ending of `pid` (a child, or an orphan this subreaper adopted) within the ceiling;
// "running" and a SIGKILL after it.
std::string AwaitEnding(pid_t pid) {
  for (int waited = 0; waited < CeilingMs; waited += 10) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return Ending(status);
    SleepMs(10);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return "running";
}

// True once the main thread of `pid` sits in poll, which is where AwaitStopSignal waits.
bool InItsWait(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/syscall", int(pid));
  FILE* file = std::fopen(path, "r");
  if (file == nullptr) return false;
  long number = -1;
  const bool read = std::fscanf(file, "%ld", &number) == 1;
  std::fclose(file);
#ifdef SYS_poll
  if (read && number == SYS_poll) return true;
#endif
  return read && number == SYS_ppoll;
}

bool AwaitItsWait(pid_t pid) {
  for (int waited = 0; waited < CeilingMs; waited += 10) {
    if (InItsWait(pid)) return true;
    SleepMs(10);
  }
  return false;
}

// In the child: the watch, then the loop or not, a signal to itself before the wait or
// not, then the wait. Never returns.
[[noreturn]] void Waiter(bool inLoop, int early) {
  std::string error;
  if (!WatchStopSignals(&error)) std::_Exit(90);
  if (inLoop) StopSignalsToLoop();
  if (early != 0) {
    kill(getpid(), early);
    while (StopSignalReceived() == 0) SleepMs(1);
  }
  AwaitStopSignal();
}

TEST(AwaitStopSignal, EndsByTheStopSignalInSetUpInTheLoopAndWhenItCameFirst) {
  struct Case {
    const char* Why;
    bool InLoop;
    int Early;  // sent to itself before the wait; 0: none
    int Sent;   // sent once it waits; 0: none
    const char* Expected;
  };
  const Case cases[] = {
      {"SIGTERM in set-up", false, 0, SIGTERM, "signal 15"},
      {"SIGINT in set-up", false, 0, SIGINT, "signal 2"},
      {"SIGTERM in the loop", true, 0, SIGTERM, "signal 15"},
      {"SIGINT recorded in the loop before the wait", true, SIGINT, 0, "signal 2"},
  };
  for (const Case& c : cases) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) Waiter(c.InLoop, c.Early);
    if (c.Sent != 0) {
      EXPECT_TRUE(AwaitItsWait(child)) << c.Why << ": the child never waited";
      kill(child, c.Sent);
    }
    EXPECT_EQ(AwaitEnding(child), c.Expected) << c.Why;
  }
}

// Ends the processes a case forked, whatever the case's checks did.
struct Reaped {
  pid_t Pids[2] = {0, 0};
  ~Reaped() {
    for (pid_t pid : Pids) {
      if (pid > 0 && kill(pid, SIGKILL) == 0) waitpid(pid, nullptr, 0);
    }
  }
};

TEST(AwaitStopSignal, AParentThatHasGoneOrGoesEndsTheWait) {
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  for (const bool goneFirst : {true, false}) {
    // The middle process tells the waiter's pid on `named`; the waiter says on `watching`
    // that its watch has begun, and waits for a byte on `go` before its wait.
    int named[2], watching[2], go[2];
    ASSERT_EQ(pipe(named), 0);
    ASSERT_EQ(pipe(watching), 0);
    ASSERT_EQ(pipe(go), 0);
    Reaped reaped;
    // The middle process is the waiter's parent; it only waits to be killed.
    const pid_t middle = fork();
    ASSERT_GE(middle, 0);
    if (middle == 0) {
      const pid_t waiter = fork();
      if (waiter == 0) {
        std::string error;
        if (!WatchStopSignals(&error)) std::_Exit(90);
        char byte = 1;
        if (write(watching[1], &byte, 1) != 1) std::_Exit(91);
        if (read(go[0], &byte, 1) != 1) std::_Exit(92);
        AwaitStopSignal();
      }
      if (write(named[1], &waiter, sizeof waiter) != sizeof waiter) std::_Exit(93);
      for (;;) pause();
    }
    reaped.Pids[0] = middle;
    pid_t waiter = 0;
    char byte = 0;
    ASSERT_EQ(read(named[0], &waiter, sizeof waiter), ssize_t(sizeof waiter));
    reaped.Pids[1] = waiter;
    ASSERT_EQ(read(watching[0], &byte, 1), 1);
    if (goneFirst) {
      kill(middle, SIGKILL);
      waitpid(middle, nullptr, 0);
      ASSERT_EQ(write(go[1], &byte, 1), 1);
      EXPECT_EQ(AwaitEnding(waiter), "exit 0") << "the parent went before the wait";
    } else {
      ASSERT_EQ(write(go[1], &byte, 1), 1);
      EXPECT_TRUE(AwaitItsWait(waiter)) << "the waiter never waited";
      kill(middle, SIGKILL);
      waitpid(middle, nullptr, 0);
      EXPECT_EQ(AwaitEnding(waiter), "signal 15") << "the parent went during the wait";
    }
    for (int fd : {named[0], named[1], watching[0], watching[1], go[0], go[1]}) close(fd);
  }
}

}  // namespace
