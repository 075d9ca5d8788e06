// The join of the system folder with a component's file name, at its bounds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/path_join.h"

namespace {

struct JoinCase {
  const char* folder;
  uint32_t length;  // as GetSystemDirectoryA would return it
  size_t capacity;
  const char* file;
  const char* joined;  // nullptr: refused
  const char* what;
};

// The room needed is the folder, a separator unless the folder ends in one, the file name and the
// NUL. C:\SYS with PASSWORD.CPL takes 6 + 1 + 12 + 1 = 20 bytes; the drive root takes 3 + 12 + 1 =
// 16.
TEST(SystemFolderPath, JoinsOnlyAUsableFolderThatLeavesRoom) {
  const JoinCase cases[] = {
      {"C:\\WINDOWS\\SYSTEM", 17, 260, "PASSWORD.CPL", "C:\\WINDOWS\\SYSTEM\\PASSWORD.CPL", "Windows 98"},
      {"C:\\windows\\system32", 19, 260, "MPR.DLL", "C:\\windows\\system32\\MPR.DLL", "Wine"},
      {"C:\\", 3, 260, "MPR.DLL", "C:\\MPR.DLL", "drive root keeps one separator"},
      {"C:\\SYS", 6, 20, "PASSWORD.CPL", "C:\\SYS\\PASSWORD.CPL", "exactly fits with its NUL"},
      {"C:\\SYS", 6, 19, "PASSWORD.CPL", nullptr, "one byte short"},
      {"C:\\", 3, 16, "PASSWORD.CPL", "C:\\PASSWORD.CPL", "root exactly fits"},
      {"C:\\", 3, 15, "PASSWORD.CPL", nullptr, "root one byte short"},
      {"", 0, 260, "MPR.DLL", nullptr, "GetSystemDirectoryA failed (0)"},
      {"", 20, 8, "MPR.DLL", nullptr, "buffer too small: the size needed came back"},
      {"C:\\SYSTEM", 9, 10, "MPR.DLL", nullptr, "folder fills the buffer, no room"},
      {"C:\\SYS", 9, 260, "MPR.DLL", nullptr, "length longer than the text"},
      {"C:\\SYSTEM", 4, 260, "MPR.DLL", nullptr, "length shorter than the text"},
      {"C:\\SYSTEM", 9, 260, "", nullptr, "no file name"},
  };
  for (const JoinCase& c : cases) {
    // Larger than the greatest capacity in the table, 260, so the byte at index capacity exists
    // and can serve as a marker.
    char buffer[300];
    std::memset(buffer, 'x', sizeof buffer);
    std::memcpy(buffer, c.folder, std::strlen(c.folder) + 1);
    // Taken by count, not up to the NUL, so that a refused join is also caught changing bytes
    // behind the folder's text.
    const std::string before(buffer, c.capacity);
    const bool joined = AppendFileToFolder(buffer, c.capacity, c.length, c.file);
    EXPECT_EQ(joined, c.joined != nullptr) << c.what;
    if (c.joined != nullptr) {
      EXPECT_STREQ(buffer, c.joined) << c.what;
    } else {
      EXPECT_EQ(std::string(buffer, c.capacity), before) << c.what << ": buffer changed";
    }
    // Holds for accepted and refused joins alike: the x from the fill must survive.
    EXPECT_EQ(buffer[c.capacity], 'x') << c.what << ": wrote past the capacity";
  }
}

}  // namespace
