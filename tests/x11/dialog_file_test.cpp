// The hack's dialog file for xscreensaver-settings (host/x11/quillomarent.xml) against
// what it describes: each settings slider spans what the Windows dialog's slider gives
// at its two ends, starts at the hack's own default, and carries the Windows dialog's
// labels as its resource script writes them. The delay slider starts at the hack's
// default pause and stays inside what --delay accepts.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "host/linux/linux_flags.h"
#include "settings/slider_positions.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

using Attributes = std::map<std::string, std::string>;

// The attributes of the <number> element with that id; empty when there is none.
Attributes NumberElement(const std::string& xml, const std::string& id) {
  static const std::regex element("<number\\b([^>]*)/>");
  static const std::regex attribute("([A-Za-z_-]+)=\"([^\"]*)\"");
  for (auto e = std::sregex_iterator(xml.begin(), xml.end(), element); e != std::sregex_iterator(); ++e) {
    const std::string body = (*e)[1];
    Attributes found;
    for (auto a = std::sregex_iterator(body.begin(), body.end(), attribute); a != std::sregex_iterator(); ++a)
      found[(*a)[1]] = (*a)[2];
    if (found["id"] == id) return found;
  }
  return {};
}

// The texts of the resource script's controls (L"...\0"), runs of spaces as one: the
// script pads some labels with spaces to break their line.
std::string ControlTexts(const std::string& script) {
  static const std::regex text("L\"([^\"\\\\]*)\\\\0\"");
  std::string all = "|";
  for (auto t = std::sregex_iterator(script.begin(), script.end(), text); t != std::sregex_iterator(); ++t)
    all += std::regex_replace(std::string((*t)[1]), std::regex(" +"), " ") + "|";
  return all;
}
bool HasControlText(const std::string& texts, const std::string& label) {
  return texts.find("|" + label + "|") != std::string::npos;
}

int Number(const Attributes& element, const char* name) {
  auto found = element.find(name);
  return found == element.end() ? -1 : std::stoi(found->second);
}

struct SliderCase {
  const char* id;
  const char* flag;
  int lowEnd, highEnd;  // the Windows slider's setting at its first and last position
  double hackDefault;
  const char* labels[3];  // label, low label, high label that the Windows dialog shows as text
};

class DialogFile : public ::testing::Test {
 protected:
  void SetUp() override {
    xml_ = ReadFile(QUILLO_SOURCE_DIR "/host/x11/quillomarent.xml");
    texts_ = ControlTexts(ReadFile(QUILLO_SOURCE_DIR "/resources/quillomarent.rc"));
    ASSERT_FALSE(xml_.empty());
    ASSERT_NE(texts_, "|") << "no control texts in the resource script";
  }
  std::string xml_, texts_;
};

TEST_F(DialogFile, SettingsSlidersMatchTheWindowsDialogAndTheHack) {
  const SettingFlags defaults = DefaultLinuxOptions().Scene;
  // The colour strip under MainColour runs red to magenta (a picture, not a text), and
  // the spawn slider's heading is the word its two end labels share.
  const SliderCase cases[] = {
      {"maincolour", "--main-colour", MainColourFromPosition(MainColourRange.min),
       MainColourFromPosition(MainColourRange.max), double(defaults.MainColour),
       {"MainColour Selection", nullptr, nullptr}},
      {"changerate", "--change-rate", int(ChangeRateFromPosition(ChangeRateRange.min)),
       int(ChangeRateFromPosition(ChangeRateRange.max)), defaults.ChangeRate,
       {"Rate of Color Change", "Slow", "Fast"}},
      {"coverage", "--coverage", int(CoverageFromPosition(CoverageRange.min)),
       int(CoverageFromPosition(CoverageRange.max)), defaults.Coverage, {"Surface Coverage", "Low", "High"}},
      // Vertical: the top position is the most lightning.
      {"spawnpoints", "--spawn-points", SpawnPointsFromPosition(SpawnPointsRange.max),
       SpawnPointsFromPosition(SpawnPointsRange.min), double(defaults.SpawnPoints),
       {nullptr, "Not much Lightning", "Lots of Lightning"}},
  };
  for (const SliderCase& c : cases) {
    SCOPED_TRACE(c.id);
    const Attributes slider = NumberElement(xml_, c.id);
    ASSERT_FALSE(slider.empty()) << "no <number id=\"" << c.id << "\">";
    EXPECT_EQ(slider.at("type"), "slider");
    EXPECT_EQ(slider.at("arg"), std::string(c.flag) + " %");
    EXPECT_EQ(Number(slider, "low"), std::min(c.lowEnd, c.highEnd));
    EXPECT_EQ(Number(slider, "high"), std::max(c.lowEnd, c.highEnd));
    EXPECT_EQ(Number(slider, "default"), c.hackDefault);
    const char* keys[3] = {"_label", "_low-label", "_high-label"};
    for (int k = 0; k < 3; ++k) {
      if (c.labels[k] == nullptr) continue;
      EXPECT_EQ(slider.count(keys[k]) ? slider.at(keys[k]) : "", c.labels[k]) << keys[k];
      EXPECT_TRUE(HasControlText(texts_, c.labels[k])) << "the Windows dialog shows no \"" << c.labels[k] << "\"";
    }
  }
}

TEST_F(DialogFile, DelaySliderStartsAtTheHacksPauseWithinWhatItAccepts) {
  const Attributes delay = NumberElement(xml_, "delay");
  ASSERT_FALSE(delay.empty());
  EXPECT_EQ(delay.at("arg"), "--delay %");
  EXPECT_EQ(Number(delay, "default"), DefaultLinuxOptions().DelayMicroseconds);
  for (const char* end : {"low", "high"}) {
    const std::string value = delay.at(end);
    const char* args[] = {"quillomarent", "--delay", value.c_str()};
    LinuxOptions options = DefaultLinuxOptions();
    std::string error;
    EXPECT_TRUE(ParseLinuxFlags(3, args, &options, &error)) << end << " " << value << ": " << error;
    EXPECT_EQ(options.DelayMicroseconds, std::stoi(value)) << end;
  }
}

}  // namespace
