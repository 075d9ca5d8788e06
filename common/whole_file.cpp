#include "common/whole_file.h"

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

}  // namespace

bool WriteWholeFile(const std::string& path, const void* bytes, size_t size, std::string* error) {
  std::string temp;
  FILE* file = CreateBeside(path, &temp);
  if (file == nullptr) {
    *error = Reason(path, errno != 0 ? errno : EEXIST);
    return false;
  }
  int err = 0;
  errno = 0;
  // Each step's errno is kept before the next one can change it.
  if (std::fwrite(bytes, 1, size, file) != size || std::fflush(file) != 0) err = errno != 0 ? errno : EIO;
  if (std::fclose(file) != 0 && err == 0) err = errno != 0 ? errno : EIO;
  if (err == 0 && std::rename(temp.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0) {
    std::remove(temp.c_str());
    *error = Reason(path, err);
    return false;
  }
  return true;
}
