// Registry numbers and settings: what is stored for a setting and what a stored number
// reads back as, including the values the dialog never produces.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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
