// The idle watcher's child processes (the saver, the lock command): started by path
// with the signal mask and dispositions a new program expects, each with a process
// descriptor that poll sees turn readable when it ends, so that no SIGCHLD handler and
// no timer is needed. Linux 5.3 and later (pidfd_open).
#pragma once
#include <string>
#include <vector>

struct ChildProcess {
  int Pid;  // 0: none
  int Fd;   // its pidfd, -1: none
};

// How a child ended, decoded from waitid.
struct ChildEnd {
  bool Exited;  // by exit(Code), else by the signal Signal
  int Code;
  int Signal;
};

// The descriptor number a child gets StartChild's `handDown` as.
constexpr int HandedDownFd = 3;
// Runs `program` (a path, no PATH search) with `argv` (argv[0] included) and this
// process's environment and standard descriptors, every signal unblocked and at its
// default; `handDown` (>= 0; -1: none) becomes the child's descriptor HandedDownFd. False,
// with the system's reason in *error, when it cannot start; *child then stays {0, -1}.
bool StartChild(const std::string& program, const std::vector<std::string>& argv, ChildProcess* child,
                std::string* error, int handDown = -1);
// Reaps a child whose Fd turned readable (or waits for it) and releases the descriptor;
// *child becomes {0, -1}.
ChildEnd ReapChild(ChildProcess* child);
// Sends `signal` to a running child; nothing for none.
void SignalChild(const ChildProcess& child, int signal);
// SIGTERM, then up to `milliseconds` for its end, then SIGKILL; reaped either way.
ChildEnd EndChild(ChildProcess* child, int milliseconds);
// "SIGKILL" for 9: the signal's name, "" for an unknown number.
std::string SignalName(int signal);
