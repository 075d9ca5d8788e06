// Registry numbers and settings: what is stored for a setting and what a stored number
// reads back as, including the values the dialog never produces.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "settings/store_values.h"

namespace {

TEST(StoreValues, RealsStoreTruncatedLow32Bits) {
  struct Case { float value; uint32_t stored; } cases[] = {
      {7.9f, 7},          {23.99f, 23},       {0.0f, 0},           {-0.5f, 0},
      {-1.5f, 4294967295u}, {4294967296.0f, 0}, {4294967808.0f, 512}, {1e20f, 0},  // a multiple of 2^32
      {std::numeric_limits<float>::quiet_NaN(), 0}, {std::numeric_limits<float>::infinity(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(StoredFromReal(c.value), c.stored) << c.value;
}

TEST(StoreValues, StoredNumbersReadBack) {
  EXPECT_EQ(RealFromStored(4294967295u), 4294967296.0f);  // nearest single
  EXPECT_EQ(RealFromStored(16777217u), 16777216.0f);      // past 2^24 rounds
  EXPECT_EQ(RealFromStored(16777216u), 16777216.0f);
  EXPECT_EQ(RealFromStored(12u), 12.0f);
  // Whole numbers up to 2^24 survive a save and a load.
  for (float v : {0.0f, 1.0f, 44.0f, 16777216.0f}) EXPECT_EQ(RealFromStored(StoredFromReal(v)), v);
}

TEST(StoreValues, ShortValuesReadWithTheRestZero) {
  const uint8_t bytes[4] = {0x34, 0x12, 0xAB, 0xCD};
  EXPECT_EQ(StoredNumber(bytes, 4), 0xCDAB1234u);
  EXPECT_EQ(StoredNumber(bytes, 2), 0x1234u);
  EXPECT_EQ(StoredNumber(bytes, 1), 0x34u);
  EXPECT_EQ(StoredNumber(bytes, 0), 0u);
}

// Strings as policy tools store numbers. Each data is copied into a buffer of exactly its
// size, so a read past the end shows under the sanitizers; the number starts at a value
// that no case gives, so a string refused must leave it alone.
TEST(StoreValues, StringsReadAsDecimalNumbersOrNotAtAll) {
  const uint32_t untouched = 0xDEADBEEF;
  struct Case {
    const char* what;
    std::string data;  // the value's bytes, terminator included where the case has one
    bool read;
    uint32_t number;
  } cases[] = {
      {"85", std::string("85\0", 3), true, 85},
      {"0", std::string("0\0", 2), true, 0},
      {"the largest 32-bit number", std::string("4294967295\0", 11), true, 4294967295u},
      {"leading zeros", std::string("0085\0", 5), true, 85},
      {"many leading zeros", std::string(300, '0') + "15" + std::string(1, '\0'), true, 15},
      {"not terminated", "85", true, 85},
      {"not terminated, one digit", "7", true, 7},
      {"text after the terminator", std::string("85\0" "99", 5), true, 85},
      {"two terminators", std::string("24\0\0", 4), true, 24},
      {"empty", std::string("\0", 1), false, untouched},
      {"no bytes at all", "", false, untouched},
      {"a leading space", std::string(" 85\0", 4), false, untouched},
      {"a trailing space", std::string("85 \0", 4), false, untouched},
      {"a trailing letter", std::string("85x\0", 4), false, untouched},
      {"minus", std::string("-1\0", 3), false, untouched},
      {"plus", std::string("+5\0", 3), false, untouched},
      {"hex", std::string("0x55\0", 5), false, untouched},
      {"hex digits alone", std::string("ff\0", 3), false, untouched},
      {"a fraction", std::string("8.5\0", 4), false, untouched},
      {"a variable to expand", std::string("%COLOUR%\0", 9), false, untouched},
      {"one past 32 bits", std::string("4294967296\0", 11), false, untouched},
      {"far past 32 bits", std::string("99999999999999999999999\0", 24), false, untouched},
      {"a long run of nines", std::string(5000, '9'), false, untouched},
      {"a long string of letters", std::string(5000, 'a'), false, untouched},
      {"zeros, a digit, then a letter at the very end", std::string(4000, '0') + "1z", false, untouched},
  };
  for (const Case& c : cases) {
    const std::vector<char> exact(c.data.begin(), c.data.end());
    uint32_t number = untouched;
    EXPECT_EQ(StoredTextNumber(exact.data(), exact.size(), &number), c.read) << c.what;
    EXPECT_EQ(number, c.number) << c.what;
  }
}

// What a load makes of the values it found: each value it could not read (absent, too
// long, no key) at its default, so a key holding one value still draws lightning; a value
// read as 0 stays 0.
TEST(StoreValues, ValuesNotReadTakeTheirDefaults) {
  const StoreReading no = {false, 0};
  auto read = [](uint32_t n) { return StoreReading{true, n}; };
  struct Case {
    const char* what;
    StoreReading readings[StoreValueCount];
    SettingsRecord loaded;
  } cases[] = {
      {"no key, or a key without values", {no, no, no, no}, {215, 24, 5, 15}},
      {"only MainColour 85", {read(85), no, no, no}, {85, 24, 5, 15}},
      {"only Coverage 12", {no, read(12), no, no}, {215, 12, 5, 15}},
      {"only SpawnPoints 3", {no, no, no, read(3)}, {215, 24, 5, 3}},
      {"all four", {read(130), read(44), read(10), read(33)}, {130, 44, 10, 33}},
      {"zeros read are zeros", {read(0), read(0), read(0), read(0)}, {0, 0, 0, 0}},
      {"all bits set", {read(0xFFFFFFFF), read(0xFFFFFFFF), read(0xFFFFFFFF), read(0xFFFFFFFF)},
       {-1, 4294967296.0f, 4294967296.0f, -1}},
  };
  for (const Case& c : cases) {
    const SettingsRecord s = SettingsFromStore(c.readings);
    EXPECT_EQ(s.MainColour, c.loaded.MainColour) << c.what;
    EXPECT_EQ(s.Coverage, c.loaded.Coverage) << c.what;
    EXPECT_EQ(s.ChangeRate, c.loaded.ChangeRate) << c.what;
    EXPECT_EQ(s.SpawnPoints, c.loaded.SpawnPoints) << c.what;
  }
  EXPECT_STREQ(StoreValueNames[StoreMainColour], "MainColour");
  EXPECT_STREQ(StoreValueNames[StoreCoverage], "Coverage");
  EXPECT_STREQ(StoreValueNames[StoreChangeRate], "ChangeRate");
  EXPECT_STREQ(StoreValueNames[StoreSpawnPoints], "SpawnPoints");
}

TEST(SceneBounds, OnlyDrawableSettingsReachTheScene) {
  struct Case { float coverage, drawn; } coverages[] = {
      {0, 0}, {-3, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}, {0.5f, 4}, {1, 4}, {3, 4},
      {4, 4}, {13, 13}, {44, 44}, {90, 90}, {91, 90}, {4294967296.0f, 90},
  };
  for (const Case& c : coverages) EXPECT_EQ(SceneCoverage(c.coverage), c.drawn) << c.coverage;
  struct Count { int32_t spawn, drawn; } counts[] = {
      {INT32_MIN, INT32_MIN}, {-1, -1}, {0, 0}, {1, 1}, {33, 33}, {50, 50}, {51, 50}, {INT32_MAX, 50},
  };
  for (const Count& c : counts) EXPECT_EQ(SceneSpawnPoints(c.spawn), c.drawn) << c.spawn;
}

}  // namespace
