#include "common/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

std::string Reason(const std::string& path, int err) { return "cannot write " + path + ": " + std::strerror(err); }

// A new file beside `path`, opened for writing; its name in *temp. Exclusive creation
// ("x") never reuses a file that is there, a leftover of a killed run included.
FILE* CreateBeside(const std::string& path, std::string* temp) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    *temp = path + ".partial" + (attempt == 0 ? "" : "-" + std::to_string(attempt));
    errno = 0;
    if (FILE* file = std::fopen(temp->c_str(), "wbx")) return file;
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

// The kernel's own bound on the links one lookup follows.
const int MostLinks = 40;

// The name the chain of symbolic links at `path` ends in, into *target: a name that is no
// link, or is missing (a dangling link's target, to be created). 0, or ELOOP for a chain
// longer than MostLinks, ENAMETOOLONG for a link that does not fit.
int FinalName(const std::string& path, std::string* target) {
  *target = path;
  for (int hop = 0; hop < MostLinks; ++hop) {
    struct stat st;
    // Another failure (no access, not a folder) is the create's to report.
    if (lstat(target->c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
    // /proc's links report a size of 0, so the buffer is the largest path.
    char link[4096];
    const ssize_t n = readlink(target->c_str(), link, sizeof link);
    if (n < 0) return 0;
    if (size_t(n) == sizeof link) return ENAMETOOLONG;
    const std::string text(link, size_t(n));
    const size_t slash = target->rfind('/');
    *target = text[0] == '/' || slash == std::string::npos ? text : target->substr(0, slash + 1) + text;
  }
  return ELOOP;
}

// A device, FIFO or socket takes the bytes as it stands: replacing it would take the
// node away from everything else that uses it (/dev/null), or fail for a normal user.
bool WriteInPlace(const std::string& path, const void* bytes, size_t size, std::string* error) {
  const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    *error = Reason(path, errno);
    return false;
  }
  int err = 0;
  for (size_t done = 0; done < size && err == 0;) {
    const ssize_t n = write(fd, static_cast<const char*>(bytes) + done, size - done);
    if (n > 0) done += size_t(n);
    else if (n == 0) err = EIO;
    else if (errno != EINTR) err = errno;
  }
  if (close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
  if (err != 0) *error = Reason(path, err);
  return err == 0;
}

// Under a new name beside `target`, then renamed onto it; failures name `shown`.
bool ReplaceWhole(const std::string& target, const std::string& shown, const void* bytes, size_t size,
                  std::string* error) {
  std::string temp;
  FILE* file = CreateBeside(target, &temp);
  if (file == nullptr) {
    *error = Reason(shown, errno != 0 ? errno : EEXIST);
    return false;
  }
  int err = 0;
  errno = 0;
  // Each step's errno is kept before the next one can change it.
  if (std::fwrite(bytes, 1, size, file) != size || std::fflush(file) != 0) err = errno != 0 ? errno : EIO;
  if (std::fclose(file) != 0 && err == 0) err = errno != 0 ? errno : EIO;
  if (err == 0 && std::rename(temp.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) {
    std::remove(temp.c_str());
    *error = Reason(shown, err);
    return false;
  }
  return true;
}

}  // namespace

bool WriteWholeFile(const std::string& path, const void* bytes, size_t size, std::string* error) {
  struct stat st;
  // stat follows every link, /proc's included: /dev/stdout on a pipe is a link to no name.
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
    return WriteInPlace(path, bytes, size, error);
  std::string target;
  if (const int err = FinalName(path, &target)) {
    *error = Reason(path, err);
    return false;
  }
  return ReplaceWhole(target, path, bytes, size, error);
}
