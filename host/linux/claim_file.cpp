/*
 * Holds the claim as one open, locked descriptor in module state: a successful ClaimFile leaves it
 * there, and ReleaseClaim closes it, which drops the lock.
 */
#include "host/linux/claim_file.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {
struct ClaimModule {
  int Fd = -1;  // the locked file while held
};
ClaimModule Claimed;
}  // namespace

Claim ClaimFile(const std::string& path, int* holder, std::string* error) {
  *holder = 0;
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    *error = strerror(errno);
    return Claim::Failed;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    char text[24] = "";
    // Reading one byte less than the buffer leaves room for the terminator; an empty or unreadable
    // file leaves the text empty, so atoi reports holder 0.
    const ssize_t n = pread(fd, text, sizeof text - 1, 0);
    if (n > 0) text[n] = '\0';
    *holder = std::atoi(text);
    close(fd);
    return Claim::Taken;
  }
  char text[24];
  const int n = std::snprintf(text, sizeof text, "%d\n", int(getpid()));
  if (ftruncate(fd, 0) != 0 || pwrite(fd, text, size_t(n), 0) != n) {
    // The lock alone keeps a second watcher out; the id only names the holder.
  }
  Claimed.Fd = fd;
  return Claim::Held;
}

void ReleaseClaim() {
  if (Claimed.Fd >= 0) close(Claimed.Fd);
  Claimed.Fd = -1;
}
