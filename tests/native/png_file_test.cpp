// The render tool's PNG output: rows land top first, and a failed write leaves nothing.
#include <gtest/gtest.h>

#include <dirent.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/png_file.h"

namespace {

class PngFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/quillo-png-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    Dir = name;
  }
  void TearDown() override { std::system(("rm -rf '" + Dir + "'").c_str()); }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    DIR* d = opendir(Dir.c_str());
    while (dirent* e = readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    closedir(d);
    return names;
  }
  std::string Dir;
};

TEST_F(PngFile, WritesRgbTopRowFirst) {
  // 3 x 2, bottom row first as GL gives it; alpha must not reach the file.
  const uint8_t bottomUp[] = {1, 2, 3, 9,    4, 5, 6, 9,    7, 8, 9, 9,
                              10, 11, 12, 0, 13, 14, 15, 0, 16, 17, 18, 0};
  const std::string path = Dir + "/out.png";
  std::string error;
  ASSERT_TRUE(WritePng(path, 3, 2, bottomUp, &error)) << error;

  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  EXPECT_EQ(image.width, 3u);
  EXPECT_EQ(image.height, 2u);
  EXPECT_EQ(image.format, png_uint_32(PNG_FORMAT_RGB));
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  const std::vector<uint8_t> topDown = {10, 11, 12, 13, 14, 15, 16, 17, 18, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(rgb, topDown);
  EXPECT_EQ(Entries(), std::vector<std::string>{"out.png"}) << "no temporary left";
}

TEST_F(PngFile, FailedWriteLeavesNoPartialFile) {
  const uint8_t pixel[] = {1, 2, 3, 4};
  std::string error;
  // The name is taken by a folder: the picture is written, then cannot be put there.
  ASSERT_EQ(mkdir((Dir + "/taken.png").c_str(), 0777), 0);
  EXPECT_FALSE(WritePng(Dir + "/taken.png", 1, 1, pixel, &error));
  EXPECT_NE(error.find("taken.png"), std::string::npos) << error;
  EXPECT_EQ(Entries(), std::vector<std::string>{"taken.png"});
  // A folder that does not exist.
  error.clear();
  EXPECT_FALSE(WritePng(Dir + "/missing/out.png", 1, 1, pixel, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
