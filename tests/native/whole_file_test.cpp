// The programs' output files: a regular file or a new name replaced whole, keeping the
// mode; a link written through by the kernel in place; a descriptor's name written
// through the descriptor; a device or FIFO written as it stands, never replaced.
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

// Runs the whole-file functions against real files in a temporary folder and checks what is left
// on disk. Each fixture test builds its file, link, FIFO or device node under Dir, calls
// CheckWholeFile or WriteWholeFile, then reads back the contents, the error text and the folder's
// names. SetUp must have filled Dir before a helper builds a path from it, and TearDown removes
// the folder with all it holds. The descriptor name table stands apart and touches no file.
class WholeFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X's in place, so the name has to be a writable array, not a pointer
    // to a literal.
    char name[] = "/tmp/quillo-whole-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    Dir = name;
  }
  // rm -rf removes links themselves, not what they point to, so dangling and looping links go as
  // easily as files.
  void TearDown() override { std::system(("rm -rf '" + Dir + "'").c_str()); }
  // The folder's names, sorted, with a '/' after each folder.
  std::string Entries(const std::string& under = "") const {
    std::vector<std::string> names;
    DIR* d = opendir((Dir + under).c_str());
    // Only "." and ".." are passed over, so a temporary with a leading dot would show up in the
    // comparison too.
    while (dirent* e = readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    closedir(d);
    // readdir promises no order; sorting lets a test compare against one fixed string.
    std::sort(names.begin(), names.end());
    std::string all;
    for (const std::string& n : names) all += (all.empty() ? "" : " ") + n;
    return all;
  }
  // Gives "(missing)" when the file cannot be opened, which keeps that case apart from an empty
  // file. On a FIFO it blocks until a writer opens it, then reads until the last writer has
  // closed.
  std::string Read(const std::string& path) const {
    std::string bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return "(missing)";
    char buffer[256];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
    std::fclose(f);
    return bytes;
  }
  // "wb" truncates an existing file in place, so its inode and mode survive; the link test relies
  // on that when it refills its target between cases. A failed ASSERT leaves only this helper, not
  // the calling test.
  void Put(const std::string& path, const std::string& bytes) const {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  // /dev/NAME, or as root a private node with its numbers: a fault would otherwise
  // replace the machine's own device.
  std::string Device(const char* name, unsigned minor) const {
    if (geteuid() != 0) return std::string("/dev/") + name;
    const std::string node = Dir + "/" + name;
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
    // returning void.
    EXPECT_EQ(mknod(node.c_str(), S_IFCHR | 0666, makedev(1, minor)), 0) << std::strerror(errno);
    return node;
  }
  std::string Dir;
};

// The explicit 8 gives the prefix's length, for 100008 bytes in all. That is more than a Linux
// pipe holds by default (65536), so the FIFO write cannot finish unless the reader drains it, and
// less than the link test's filler, so a missing truncation shows.
const std::string Bytes = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(100000, 'q');

TEST_F(WholeFile, ARegularFileIsReplacedWhole) {
  Put(Dir + "/out.png", "older");
  std::string error;
  ASSERT_TRUE(WriteWholeFile(Dir + "/out.png", Bytes.data(), Bytes.size(), &error)) << error;
  EXPECT_EQ(Read(Dir + "/out.png"), Bytes);
  EXPECT_EQ(Entries(), "out.png") << "no temporary left";
  ASSERT_TRUE(WriteWholeFile(Dir + "/new.png", Bytes.data(), 3, &error)) << error;
  EXPECT_EQ(Read(Dir + "/new.png"), Bytes.substr(0, 3));
}

TEST_F(WholeFile, ALinkIsWrittenThroughByTheKernelInPlace) {
  ASSERT_EQ(mkdir((Dir + "/pictures").c_str(), 0777), 0);
  Put(Dir + "/pictures/real.png", "older");
  // Taken before the first write: the inode compared after every case.
  struct stat real;
  ASSERT_EQ(stat((Dir + "/pictures/real.png").c_str(), &real), 0);
  const struct {
    const char* Link;      // made in Dir, kept for the cases after it
    const char* PointsTo;  // "": the target's absolute name
    const char* InPictures;
  } cases[] = {
      {"absolute.png", "", "real.png"},
      {"relative.png", "pictures/real.png", "real.png"},
      // A relative link is read from its own folder, not the working one.
      {"pictures/sibling.png", "real.png", "real.png sibling.png"},
      {"chain.png", "relative.png", "real.png sibling.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Link);
    const std::string link = Dir + "/" + c.Link;
    // The absolute target can't stand in the table as a constant, since Dir is known only at run
    // time.
    const std::string pointsTo = *c.PointsTo != '\0' ? c.PointsTo : Dir + "/pictures/real.png";
    ASSERT_EQ(symlink(pointsTo.c_str(), link.c_str()), 0);
    // Over 200000 bytes against the 100008 written: without truncation the old tail would remain
    // and the comparison of contents would fail.
    Put(Dir + "/pictures/real.png", "older, and longer than the bytes written: " + std::string(200000, 'o'));
    std::string error;
    ASSERT_TRUE(WriteWholeFile(link, Bytes.data(), Bytes.size(), &error)) << error;
    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
    char text[256] = "";
    // readlink adds no terminator; the zeroed buffer and the size less one guarantee it.
    ASSERT_GT(readlink(link.c_str(), text, sizeof text - 1), 0);
    EXPECT_EQ(std::string(text), pointsTo);
    EXPECT_EQ(Read(Dir + "/pictures/real.png"), Bytes) << "truncated, then written";
    ASSERT_EQ(lstat((Dir + "/pictures/real.png").c_str(), &st), 0);
    EXPECT_EQ(st.st_ino, real.st_ino) << "the same file, written in place, not a new one renamed there";
    EXPECT_EQ(Entries("/pictures"), c.InPictures) << "no temporary left";
  }
}

// An open with O_CREAT would follow the link and create made.png. The final listing, with the link
// alone, shows that neither the check nor the write did.
TEST_F(WholeFile, ADanglingLinkIsRefusedAndItsTargetNeverMade) {
  ASSERT_EQ(symlink("made.png", (Dir + "/dangling.png").c_str()), 0);
  std::string error;
  EXPECT_FALSE(CheckWholeFile(Dir + "/dangling.png", &error));
  EXPECT_EQ(error, "cannot write " + Dir + "/dangling.png: " + std::strerror(ENOENT));
  EXPECT_FALSE(WriteWholeFile(Dir + "/dangling.png", Bytes.data(), Bytes.size(), &error));
  EXPECT_EQ(error, "cannot write " + Dir + "/dangling.png: " + std::strerror(ENOENT));
  EXPECT_EQ(Entries(), "dangling.png");
}

TEST_F(WholeFile, AReplacedFileKeepsItsModeAndANewOneGetsTheUmasks) {
  // A plain create under the common umask 022 gives 0644, which is none of these modes, so there a
  // match can't come from a fresh file's default.
  for (const mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0604), mode_t(0755)}) {
    SCOPED_TRACE(mode);
    const std::string path = Dir + "/kept.png";
    Put(path, "older");
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    std::string error;
    ASSERT_TRUE(WriteWholeFile(path, Bytes.data(), Bytes.size(), &error)) << error;
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_EQ(Read(path), Bytes);
  }
  // The umask belongs to the whole process, so it is put back before the ASSERT, which could leave
  // the test early.
  const mode_t umaskWas = umask(027);
  std::string error;
  const bool written = WriteWholeFile(Dir + "/new.png", Bytes.data(), 3, &error);
  umask(umaskWas);
  ASSERT_TRUE(written) << error;
  struct stat st;
  ASSERT_EQ(stat((Dir + "/new.png").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, mode_t(0640)) << "0666 under the umask 027, as a plain create";
  EXPECT_EQ(Entries(), "kept.png new.png") << "no temporary left";
}

TEST_F(WholeFile, ANameOf254BytesIsWritten) {
  // 250 + 4 = 254 bytes, one short of the usual Linux limit of 255. A temporary named as the
  // target plus a suffix of two bytes or more would not fit.
  const std::string path = Dir + "/" + std::string(250, 'n') + ".png";
  std::string error;
  EXPECT_TRUE(CheckWholeFile(path, &error)) << error;
  ASSERT_TRUE(WriteWholeFile(path, Bytes.data(), Bytes.size(), &error)) << error;
  EXPECT_EQ(Read(path), Bytes);
  ASSERT_TRUE(WriteWholeFile(path, Bytes.data(), 5, &error)) << error << " (replacing it)";
  EXPECT_EQ(Read(path), Bytes.substr(0, 5));
  EXPECT_EQ(Entries(), std::string(250, 'n') + ".png") << "no temporary left";
}

TEST_F(WholeFile, ADescriptorsNameIsWrittenThroughTheDescriptor) {
  const std::string log = Dir + "/log.txt";
  Put(log, "before\n");
  const int appending = open(log.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(appending, 0);
  const int readOnly = open(log.c_str(), O_RDONLY);
  ASSERT_GE(readOnly, 0);
  std::string error;
  // On Linux, opening such a name opens the file afresh, without the descriptor's append flag.
  // Both writes landing after "before\n" show that the descriptor itself was used, and the second
  // succeeding shows that the first left it open.
  for (const std::string& name : {"/dev/fd/" + std::to_string(appending), "/proc/self/fd/" + std::to_string(appending)}) {
    EXPECT_TRUE(CheckWholeFile(name, &error)) << name << ": " << error;
    EXPECT_TRUE(WriteWholeFile(name, Bytes.data(), 4, &error)) << name << ": " << error;
  }
  EXPECT_EQ(Read(log), "before\n" + Bytes.substr(0, 4) + Bytes.substr(0, 4)) << "appended, as the descriptor appends";
  const std::string readName = "/dev/fd/" + std::to_string(readOnly);
  EXPECT_FALSE(CheckWholeFile(readName, &error));
  EXPECT_EQ(error, "cannot write " + readName + ": " + std::strerror(EBADF));
  close(appending);
  close(readOnly);
  // The number was freed just above and the test opens nothing in between, so it names no open
  // descriptor.
  const std::string closed = "/dev/fd/" + std::to_string(appending);
  EXPECT_FALSE(WriteWholeFile(closed, Bytes.data(), 4, &error));
  EXPECT_EQ(error, "cannot write " + closed + ": " + std::strerror(EBADF));
  EXPECT_EQ(Entries(), "log.txt");
}

// The whole name must match, with digits alone after the prefix: a sign, a trailing character or
// an empty number gives -1. 2147483647 is the largest int and passes; 2147483648 would overflow
// and gives -1.
TEST(NamedDescriptor, TableOfNames) {
  const struct {
    const char* Name;
    int Descriptor;
  } cases[] = {
      {"/dev/stdin", 0}, {"/dev/stdout", 1}, {"/dev/stderr", 2}, {"/dev/fd/0", 0}, {"/dev/fd/17", 17},
      {"/proc/self/fd/3", 3}, {"/dev/fd/2147483647", 2147483647}, {"/dev/fd/2147483648", -1},
      {"/dev/fd/99999999999", -1}, {"/dev/fd/", -1}, {"/dev/fd/-1", -1}, {"/dev/fd/+1", -1}, {"/dev/fd/1x", -1},
      {"/dev/stdout/", -1}, {"dev/stdout", -1}, {"/dev/null", -1}, {"/proc/1/fd/1", -1}, {"out.png", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(NamedDescriptor(c.Name), c.Descriptor) << c.Name;
}

TEST_F(WholeFile, TheCheckLooksWithoutWritingOrLeavingAnything) {
  Put(Dir + "/kept.png", "older");
  ASSERT_EQ(mkfifo((Dir + "/pipe").c_str(), 0600), 0);
  // A write-only open of a FIFO without a reader waits, or fails with ENXIO when non-blocking, yet
  // the pipe must count as writable. The 256-byte name is one over the usual limit of 255.
  const struct {
    std::string Path;
    int Reason;  // 0: writable
  } cases[] = {
      {Dir + "/new.png", 0},
      {Dir + "/kept.png", 0},
      {Dir + "/pipe", 0},  // no reader yet, and the check does not wait for one
      {Dir + "/missing/out.png", ENOENT},
      {Dir, EISDIR},
      {Dir + "/" + std::string(256, 'n'), ENAMETOOLONG},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(CheckWholeFile(c.Path, &error), c.Reason == 0) << c.Path;
    if (c.Reason != 0) {
      EXPECT_EQ(error, "cannot write " + c.Path + ": " + std::strerror(c.Reason));
    }
  }
  EXPECT_EQ(Read(Dir + "/kept.png"), "older");
  EXPECT_EQ(Entries(), "kept.png pipe");
}

TEST_F(WholeFile, ControlCharactersInTheNameAreEscaped) {
  std::string error;
  // The missing folder forces an error that quotes the path. Printed raw, the escape sequence
  // would recolour a terminal and the newline would split the message; only those two bytes are
  // escaped, while "[31m" stays as it is.
  EXPECT_FALSE(WriteWholeFile(Dir + "/missing\x1b[31m\n/x.png", Bytes.data(), 3, &error));
  EXPECT_EQ(error, "cannot write " + Dir + "/missing\\x1b[31m\\x0a/x.png: " + std::strerror(ENOENT));
}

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
  // The thread fills received, which is read only after the join. No ASSERT may stand between here
  // and the join: leaving with the thread still joinable would end the process.
  std::thread reader([&] { received = Read(fifo); });
  std::string error;
  const bool written = WriteWholeFile(fifo, Bytes.data(), Bytes.size(), &error);
  close(spare);
  reader.join();
  EXPECT_TRUE(written) << error;
  EXPECT_EQ(received.size(), Bytes.size());
  // Compared inside EXPECT_TRUE so that a mismatch doesn't print 100008 bytes; the size check
  // above gives the useful number.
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
  EXPECT_EQ(after.st_ino, before.st_ino) << "the same node, not a new one";
  // Only root has a node made in Dir; any other user writes to the machine's device and the folder
  // stays empty.
  EXPECT_EQ(Entries(), geteuid() == 0 ? "null" : "") << "no temporary left";
}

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
  EXPECT_EQ(Entries(), geteuid() == 0 ? "full" : "");
}

}  // namespace
