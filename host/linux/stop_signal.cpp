#include "host/linux/stop_signal.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {
struct StopSignalModule {
  sigset_t Stops;                   // SIGTERM and SIGINT
  std::atomic<bool> InLoop{false};  // set-up is over: a stop signal is recorded, not acted on at once
  std::atomic<int> Received{0};     // the recorded stop signal, 0 when none
  int WakeRead = -1;                // the pipe's end that the frame loop polls
  int WakeWrite = -1;               // the end the signal thread writes one byte to
  pid_t Parent = 0;                 // the parent process when the watch began
};
StopSignalModule Stop;

// Ends the process by `sig` with its default action, from any thread. The stop signals
// are blocked in every thread, so the one sent here to the calling thread is let through
// to it alone, after the default action is back.
[[noreturn]] void DieBy(int sig) {
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
  pthread_kill(pthread_self(), sig);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  std::_Exit(128 + sig);  // not reached: the default action of both signals ends the process
}

// The only thread that takes the stop signals, so none is ever handled on a Mesa thread
// or between the loop's check and its wait. sigwait fails only for an invalid set.
void* TakeStopSignals(void*) {
  int sig = 0;
  if (sigwait(&Stop.Stops, &sig) != 0) return nullptr;
  // During set-up there is nothing drawn to release, and the X server frees the
  // connection's resources when the process ends: the daemon that stops a program before
  // its first frame gets it gone at once.
  if (!Stop.InLoop.load()) DieBy(sig);
  Stop.Received.store(sig);
  const char byte = 1;
  while (write(Stop.WakeWrite, &byte, 1) < 0 && errno == EINTR) {
  }
  return nullptr;
}
}  // namespace

bool WatchStopSignals(std::string* error) {
  Stop.Parent = getppid();
  sigemptyset(&Stop.Stops);
  sigaddset(&Stop.Stops, SIGTERM);
  sigaddset(&Stop.Stops, SIGINT);
  int result = pthread_sigmask(SIG_BLOCK, &Stop.Stops, nullptr);
  if (result != 0) {
    *error = std::string("quillomarent: cannot block the stop signals: ") + std::strerror(result);
    return false;
  }
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    *error = std::string("quillomarent: cannot make the stop signals' pipe: ") + std::strerror(errno);
    return false;
  }
  Stop.WakeRead = ends[0];
  Stop.WakeWrite = ends[1];
  pthread_t thread;
  result = pthread_create(&thread, nullptr, TakeStopSignals, nullptr);
  if (result != 0) {
    *error = std::string("quillomarent: cannot start the stop signals' thread: ") + std::strerror(result);
    return false;
  }
  pthread_detach(thread);
  return true;
}

void StopSignalsToLoop() { Stop.InLoop.store(true); }

int StopSignalReceived() { return Stop.Received.load(); }

int StopSignalWakeFd() { return Stop.WakeRead; }

void EndProcess(int status) {
  const int sig = Stop.Received.load();
  if (sig != 0) DieBy(sig);
  std::exit(status);
}

void AwaitStopSignal() {
  // The kernel sends SIGTERM once the parent has gone; one that went before this call is
  // seen by the process's new parent.
  // Adopted by pid 1 already when the watch began: the parent went in the process's first
  // moments (a daemon that forked it as it ended), before it could be recorded.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  const pid_t parent = getppid();
  if (parent != Stop.Parent || parent == 1) EndProcess(0);
  // From now on the signal thread ends the process itself; one that took a signal before
  // seeing this has written to the pipe.
  Stop.InLoop.store(false);
  pollfd wake = {Stop.WakeRead, POLLIN, 0};
  while (Stop.Received.load() == 0) poll(&wake, 1, -1);
  EndProcess(0);
}
