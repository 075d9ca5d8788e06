#include "host/linux/child_process.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {
int PidfdOpen(pid_t pid) { return int(syscall(SYS_pidfd_open, pid, 0)); }
}  // namespace

bool StartChild(const std::string& program, const std::vector<std::string>& argv, ChildProcess* child,
                std::string* error, int handDown) {
  *child = {0, -1};
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // The stop-signal thread keeps SIGTERM and SIGINT blocked in this process; a child
  // inherits the mask across exec, and a saver or locker must be stoppable from its start.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  // dup2 clears close-on-exec on the copy (glibc does so also where the numbers match).
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (handDown >= 0) posix_spawn_file_actions_adddup2(&actions, handDown, HandedDownFd);
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, program.c_str(), &actions, &attributes, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (failed != 0) {
    *error = strerror(failed);
    return false;
  }
  // Unreaped, the pid cannot be reused, so the descriptor names this child.
  const int fd = PidfdOpen(pid);
  if (fd < 0) {
    *error = std::string("pidfd_open: ") + strerror(errno);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return false;
  }
  *child = {int(pid), fd};
  return true;
}

ChildEnd ReapChild(ChildProcess* child) {
  ChildEnd end = {true, 0, 0};
  if (child->Pid <= 0) return end;
  siginfo_t info = {};
  while (waitid(P_PID, id_t(child->Pid), &info, WEXITED) < 0 && errno == EINTR) {
  }
  end.Exited = info.si_code == CLD_EXITED;
  end.Code = end.Exited ? info.si_status : 0;
  end.Signal = end.Exited ? 0 : info.si_status;
  if (child->Fd >= 0) close(child->Fd);
  *child = {0, -1};
  return end;
}

void SignalChild(const ChildProcess& child, int signal) {
  if (child.Pid > 0) kill(child.Pid, signal);
}

ChildEnd EndChild(ChildProcess* child, int milliseconds) {
  if (child->Pid <= 0) return {true, 0, 0};
  SignalChild(*child, SIGTERM);
  pollfd gone = {child->Fd, POLLIN, 0};
  int left;
  do left = poll(&gone, 1, milliseconds);
  while (left < 0 && errno == EINTR);
  if (left == 0) SignalChild(*child, SIGKILL);
  return ReapChild(child);
}

std::string SignalName(int signal) {
  const char* abbreviation = sigabbrev_np(signal);
  return abbreviation != nullptr ? std::string("SIG") + abbreviation : "";
}
