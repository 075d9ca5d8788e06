// The programs' output files: a regular file replaced whole, a link's target replaced
// with the link kept, and a device or FIFO written as it stands, never replaced.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "common/whole_file.h"

namespace {

// Each test gets a fresh fixture and a temporary folder of its own, so Entries can be compared
// with the exact names expected and a leftover temporary shows up as an extra one.
class WholeFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/quillo-whole-XXXXXX";
    // mkdtemp fills in the X's in place, so the name has to be a writable array, and Dir is taken
    // from it only afterwards.
    ASSERT_NE(mkdtemp(name), nullptr);
    Dir = name;
  }
  // rm removes links and device nodes as entries and does not follow them, so what they point to
  // survives the clean-up.
  void TearDown() override { std::system(("rm -rf '" + Dir + "'").c_str()); }
  // The folder's names, sorted, with a '/' after each folder.
  std::string Entries(const std::string& under = "") const {
    std::vector<std::string> names;
    DIR* d = opendir((Dir + under).c_str());
    while (dirent* e = readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    closedir(d);
    // readdir gives no fixed order; sorting lets the tests compare with one literal such as
    // "absolute.png pictures".
    std::sort(names.begin(), names.end());
    std::string all;
    for (const std::string& n : names) all += (all.empty() ? "" : " ") + n;
    return all;
  }
  // A file that cannot be opened reads as "(missing)", so the comparison in the test fails with a
  // readable text. On a FIFO the loop ends only once every writer has closed, which the FIFO test
  // relies on.
  std::string Read(const std::string& path) const {
    std::string bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return "(missing)";
    char buffer[256];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
    std::fclose(f);
    return bytes;
  }
  // The ASSERT returns from Put alone; the calling test carries on after a failure here.
  void Put(const std::string& path, const std::string& bytes) const {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  // /dev/NAME, or as root a private node with its numbers: a fault would otherwise
  // replace the machine's own device.
  std::string Device(const char* name, unsigned minor) const {
    // Making a device node takes root, so other users get the machine's own, whose folder they
    // normally cannot change.
    if (geteuid() != 0) return std::string("/dev/") + name;
    const std::string node = Dir + "/" + name;
    // EXPECT, since an ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(mknod(node.c_str(), S_IFCHR | 0666, makedev(1, minor)), 0) << std::strerror(errno);
    return node;
  }
  std::string Dir;
};

// 8 + 100000 = 100008 bytes, more than the 65536 a Linux pipe holds by default, so the FIFO test
// needs its reader running while the write goes on.
const std::string Bytes = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(100000, 'q');

TEST_F(WholeFile, ARegularFileIsReplacedWhole) {
  Put(Dir + "/out.png", "older");
  std::string error;
  ASSERT_TRUE(WriteWholeFile(Dir + "/out.png", Bytes.data(), Bytes.size(), &error)) << error;
  EXPECT_EQ(Read(Dir + "/out.png"), Bytes);
  EXPECT_EQ(Entries(), "out.png") << "no temporary left";
  // A name that did not exist before, and a size below the buffer's: exactly 3 bytes must arrive.
  ASSERT_TRUE(WriteWholeFile(Dir + "/new.png", Bytes.data(), 3, &error)) << error;
  EXPECT_EQ(Read(Dir + "/new.png"), Bytes.substr(0, 3));
}

TEST_F(WholeFile, ALinksTargetIsReplacedAndTheLinkStays) {
  ASSERT_EQ(mkdir((Dir + "/pictures").c_str(), 0777), 0);
  Put(Dir + "/pictures/real.png", "older");
  const struct {
    const char* Link;      // made in Dir, kept for the cases after it
    const char* PointsTo;  // "": the target's absolute name
    const char* Target;    // the file that gets the bytes, under Dir
    const char* Left;      // Dir's names afterwards
    const char* InPictures;
  } cases[] = {
      {"absolute.png", "", "/pictures/real.png", "absolute.png pictures", "real.png"},
      {"relative.png", "pictures/real.png", "/pictures/real.png", "absolute.png pictures relative.png", "real.png"},
      // A relative link is read from its own folder, not the working one.
      {"pictures/sibling.png", "real.png", "/pictures/real.png", "absolute.png pictures relative.png",
       "real.png sibling.png"},
      {"chain.png", "relative.png", "/pictures/real.png", "absolute.png chain.png pictures relative.png",
       "real.png sibling.png"},
      {"dangling.png", "pictures/made.png", "/pictures/made.png",
       "absolute.png chain.png dangling.png pictures relative.png", "made.png real.png sibling.png"},
  };
  // The cases build on each other and their order matters: chain.png goes through the relative.png
  // made two cases earlier, and each Left lists all the links so far.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Link);
    const std::string link = Dir + "/" + c.Link;
    // Dir is known only at run time, so the table leaves the absolute target empty and it is put
    // together here.
    const std::string pointsTo = *c.PointsTo != '\0' ? c.PointsTo : Dir + c.Target;
    ASSERT_EQ(symlink(pointsTo.c_str(), link.c_str()), 0);
    // Resets the target, or the bytes written by the case before would let a write that did
    // nothing pass.
    Put(Dir + "/pictures/real.png", "older");
    std::string error;
    ASSERT_TRUE(WriteWholeFile(link, Bytes.data(), Bytes.size(), &error)) << error;
    struct stat st;
    // lstat looks at the link itself; stat would follow it and report the regular file behind it.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
    // readlink adds no terminating zero; the zeroed array and the size less one supply it.
    char text[256] = "";
    ASSERT_GT(readlink(link.c_str(), text, sizeof text - 1), 0);
    EXPECT_EQ(std::string(text), pointsTo);
    EXPECT_EQ(Read(Dir + c.Target), Bytes);
    ASSERT_EQ(lstat((Dir + c.Target).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(Entries(), c.Left) << "no temporary left";
    // A temporary made beside the target, not beside the link, would show in this listing.
    EXPECT_EQ(Entries("/pictures"), c.InPictures);
  }
}

// a.png and b.png point at each other, so no file is ever reached. The error names the path as
// given, and both links must remain.
TEST_F(WholeFile, ALinkLoopIsRefused) {
  ASSERT_EQ(symlink("b.png", (Dir + "/a.png").c_str()), 0);
  ASSERT_EQ(symlink("a.png", (Dir + "/b.png").c_str()), 0);
  std::string error;
  EXPECT_FALSE(WriteWholeFile(Dir + "/a.png", Bytes.data(), Bytes.size(), &error));
  EXPECT_EQ(error, "cannot write " + Dir + "/a.png: " + std::strerror(ELOOP));
  EXPECT_EQ(Entries(), "a.png b.png");
}

TEST_F(WholeFile, AFifoIsWrittenAsItStands) {
  const std::string fifo = Dir + "/pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A spare writer of the test's own (O_RDWR never waits on a FIFO): the reader's end of
  // file comes when it is closed, after the write, whatever the write did.
  const int spare = open(fifo.c_str(), O_RDWR);
  ASSERT_GE(spare, 0);
  std::string received;
  std::thread reader([&] { received = Read(fifo); });
  std::string error;
  // The result is kept and checked after the join: an ASSERT returning here would destroy a
  // joinable thread, which ends the whole program.
  const bool written = WriteWholeFile(fifo, Bytes.data(), Bytes.size(), &error);
  close(spare);
  reader.join();
  EXPECT_TRUE(written) << error;
  EXPECT_EQ(received.size(), Bytes.size());
  // Compared inside EXPECT_TRUE so that a failure does not print 100008 bytes; the sizes are
  // reported above.
  EXPECT_TRUE(received == Bytes);
  struct stat st;
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "still a FIFO";
  EXPECT_EQ(Entries(), "pipe") << "no temporary left";
}

TEST_F(WholeFile, TheNullDeviceStaysADevice) {
  const std::string device = Device("null", 3);
  struct stat before, after;
  ASSERT_EQ(stat(device.c_str(), &before), 0);
  ASSERT_TRUE(S_ISCHR(before.st_mode));
  std::string error;
  EXPECT_TRUE(WriteWholeFile(device, Bytes.data(), Bytes.size(), &error)) << error;
  ASSERT_EQ(lstat(device.c_str(), &after), 0);
  EXPECT_TRUE(S_ISCHR(after.st_mode)) << "still a character device";
  EXPECT_EQ(after.st_rdev, before.st_rdev);
  // A new node with the same type and numbers would pass the checks above; only the inode tells it
  // apart.
  EXPECT_EQ(after.st_ino, before.st_ino) << "the same node, not a new one";
  // As root the private node lies in Dir and is listed; otherwise the device is under /dev and Dir
  // stays empty.
  EXPECT_EQ(Entries(), geteuid() == 0 ? "null" : "") << "no temporary left";
}

// Three failures at different points: no folder to write in, a path that is itself a folder, and
// Linux's full device, which opens normally but fails each write with ENOSPC.
TEST_F(WholeFile, FailuresNameThePathAndTheReason) {
  const struct {
    std::string Path;
    int Reason;
  } cases[] = {
      {Dir + "/missing/out.png", ENOENT},
      {Dir, EISDIR},
      {Device("full", 7), ENOSPC},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(WriteWholeFile(c.Path, Bytes.data(), Bytes.size(), &error)) << c.Path;
    EXPECT_EQ(error, "cannot write " + c.Path + ": " + std::strerror(c.Reason));
  }
  // Building the table made the private node when run as root, hence the one name allowed here.
  EXPECT_EQ(Entries(), geteuid() == 0 ? "full" : "");
}

}  // namespace
