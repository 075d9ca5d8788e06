#include "common/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/escape_controls.h"

namespace {

std::string Reason(const std::string& path, int err) {
  return "cannot write " + EscapeControls(path) + ": " + std::strerror(err);
}

bool Refuse(const std::string& path, int err, std::string* error) {
  *error = Reason(path, err);
  return false;
}

// How a name is written, from what stands there.
enum class Way {
  Replace,     // nothing, or a plain regular file: a new file renamed onto it
  Descriptor,  // a name of an open descriptor: written through it
  InPlace,     // anything else: opened by the kernel and written into
};

// The way for `path`, with its lstat in *st (st_mode 0 for a missing name); false, with
// errno, when the name cannot be looked at (no access to its folder, too long).
bool WayOf(const std::string& path, Way* way, struct stat* st) {
  if (NamedDescriptor(path) >= 0) {
    *way = Way::Descriptor;
    return true;
  }
  if (lstat(path.c_str(), st) != 0) {
    if (errno != ENOENT) return false;
    st->st_mode = 0;
    *way = Way::Replace;
    return true;
  }
  *way = S_ISREG(st->st_mode) ? Way::Replace : Way::InPlace;
  return true;
}

// The folder a new file beside `path` goes in, with its slash; "" for the working one.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// A new file in `path`'s folder, opened for writing; its name in *temp. The name is
// short whatever `path`'s is (a name of 255 bytes leaves no room for a suffix), and
// exclusive creation never reuses a file that is there, a killed run's included.
int CreateBeside(const std::string& path, std::string* temp) {
  const std::string folder = FolderOf(path);
  for (int attempt = 0; attempt < 100; ++attempt) {
    *temp = folder + ".quillo-" + std::to_string(getpid()) + "-" + std::to_string(attempt) + ".part";
    const int fd = open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// An existing file opens for writing under the kernel's rules: read-only, another
// user's or on a read-only mount is refused. Nothing is truncated.
int OpensForWriting(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno;
  close(fd);
  return 0;
}

int WriteAll(int fd, const void* bytes, size_t size) {
  for (size_t done = 0; done < size;) {
    const ssize_t n = write(fd, static_cast<const char*>(bytes) + done, size - done);
    if (n > 0) done += size_t(n);
    else if (n == 0) return EIO;
    else if (errno != EINTR) return errno;
  }
  return 0;
}

// The replaced file's permission bits, and its owner and group where we may give them;
// a set-id bit only with the owner and group it was set for.
void KeepAttributes(int fd, const struct stat& old) {
  mode_t mode = old.st_mode & 07777;
  struct stat now;
  if (fstat(fd, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
      fchown(fd, old.st_uid, old.st_gid) != 0)
    mode &= ~mode_t(S_ISUID | S_ISGID);
  fchmod(fd, mode);
}

bool Replace(const std::string& path, const struct stat& old, const void* bytes, size_t size, std::string* error) {
  if (old.st_mode != 0)
    if (const int err = OpensForWriting(path)) return Refuse(path, err, error);
  std::string temp;
  const int fd = CreateBeside(path, &temp);
  if (fd < 0) return Refuse(path, errno, error);
  if (old.st_mode != 0) KeepAttributes(fd, old);
  int err = WriteAll(fd, bytes, size);
  if (close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
  if (err == 0 && std::rename(temp.c_str(), path.c_str()) != 0) err = errno;
  if (err == 0) return true;
  unlink(temp.c_str());
  return Refuse(path, err, error);
}

bool WriteInPlace(const std::string& path, const void* bytes, size_t size, std::string* error) {
  const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Refuse(path, errno, error);
  int err = WriteAll(fd, bytes, size);
  if (close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
  return err == 0 || Refuse(path, err, error);
}

// 0 when the descriptor is open for writing, else EBADF.
int WritableDescriptor(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY ? 0 : EBADF;
}

bool WriteToDescriptor(const std::string& path, const void* bytes, size_t size, std::string* error) {
  const int fd = NamedDescriptor(path);
  int err = WritableDescriptor(fd);
  if (err == 0) err = WriteAll(fd, bytes, size);
  return err == 0 || Refuse(path, err, error);
}

}  // namespace

int NamedDescriptor(const std::string& path) {
  if (path == "/dev/stdin") return 0;
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    const size_t n = std::strlen(prefix);
    if (path.compare(0, n, prefix) != 0 || path.size() == n || path.size() > n + 10) continue;
    long long number = 0;
    for (size_t i = n; i < path.size(); ++i) {
      if (path[i] < '0' || path[i] > '9') return -1;
      number = number * 10 + (path[i] - '0');
    }
    return number <= 0x7fffffff ? int(number) : -1;
  }
  return -1;
}

bool WriteWholeFile(const std::string& path, const void* bytes, size_t size, std::string* error) {
  Way way;
  struct stat st;
  if (!WayOf(path, &way, &st)) return Refuse(path, errno, error);
  switch (way) {
    case Way::Replace: return Replace(path, st, bytes, size, error);
    case Way::Descriptor: return WriteToDescriptor(path, bytes, size, error);
    case Way::InPlace: return WriteInPlace(path, bytes, size, error);
  }
  return false;
}

bool CheckWholeFile(const std::string& path, std::string* error) {
  Way way;
  struct stat st;
  if (!WayOf(path, &way, &st)) return Refuse(path, errno, error);
  int err = 0;
  switch (way) {
    case Way::Replace: {
      if (st.st_mode != 0 && (err = OpensForWriting(path)) != 0) break;
      std::string temp;
      const int fd = CreateBeside(path, &temp);
      if (fd < 0) {
        err = errno;
        break;
      }
      close(fd);
      unlink(temp.c_str());
      break;
    }
    case Way::Descriptor: err = WritableDescriptor(NamedDescriptor(path)); break;
    case Way::InPlace: {
      // Not truncated, and a FIFO's open does not wait: ENXIO is a FIFO with no reader yet.
      const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (fd >= 0) close(fd);
      else if (errno != ENXIO) err = errno;
      break;
    }
  }
  return err == 0 || Refuse(path, err, error);
}
