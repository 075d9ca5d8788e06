// The settings' store on Wine's real registry: strings read as the decimal numbers they
// hold, other values whatever their type when 4 bytes or shorter, at their defaults when
// missing, too long or a string of no number (all four without a key), written as whole
// REG_DWORD numbers, and a save that fails answers why.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/win32/registry_store.h"
#include "settings/settings.h"
#include "support/child_process.h"
#include "support/registry_fixture.h"

namespace {

class Store : public ::testing::Test {
 protected:
  void SetUp() override {
    test_store::Delete();
    Settings = SettingsRecord{0, 20.0f, 5.0f, 0};  // as before any load
  }
  void TearDown() override { test_store::Delete(); }
};

struct StoredValue {
  const char* name;
  DWORD type;
  std::vector<uint8_t> bytes;
};

std::vector<uint8_t> Le(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
// A string's bytes as RegSetValueExA takes them, with its terminator.
std::vector<uint8_t> Sz(const std::string& text) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  bytes.push_back(0);
  return bytes;
}
// Without one, as a careless tool writes it.
std::vector<uint8_t> Unterminated(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

struct LoadCase {
  const char* what;
  bool key;
  std::vector<StoredValue> values;
  SettingsRecord before, after;
};

const LoadCase LoadCases[] = {
    {"no key: defaults", false, {}, {1, 2, 3, 4}, {215, 24, 5, 15}},
    {"key without values: defaults", true, {}, {0, 20, 5, 0}, {215, 24, 5, 15}},
    // What an administrator's one-value .reg file leaves: the rest at their defaults,
    // not at what memory held.
    {"only MainColour", true, {{"MainColour", REG_DWORD, Le(85)}}, {33, 8, 3, 9}, {85, 24, 5, 15}},
    {"only Coverage", true, {{"Coverage", REG_DWORD, Le(12)}}, {33, 8, 3, 9}, {215, 12, 5, 15}},
    {"all four", true,
     {{"MainColour", REG_DWORD, Le(130)}, {"Coverage", REG_DWORD, Le(44)}, {"ChangeRate", REG_DWORD, Le(10)},
      {"SpawnPoints", REG_DWORD, Le(33)}},
     {0, 20, 5, 0}, {130, 44, 10, 33}},
    {"all bits set", true,
     {{"MainColour", REG_DWORD, Le(0xFFFFFFFF)}, {"ChangeRate", REG_DWORD, Le(0xFFFFFFFF)},
      {"SpawnPoints", REG_DWORD, Le(0xFFFFFFFF)}},
     {0, 20, 5, 0}, {-1, 24, 4294967296.0f, -1}},
    {"8-byte value at its default, later ones still read", true,
     {{"Coverage", REG_QWORD, {16, 0, 0, 0, 0, 0, 0, 0}}, {"ChangeRate", REG_DWORD, Le(2)},
      {"SpawnPoints", REG_DWORD, Le(6)}},
     {0, 20, 5, 0}, {215, 24, 2, 6}},
    {"any 4-byte type but a string is a number", true,
     {{"SpawnPoints", REG_BINARY, Le(21)}, {"MainColour", REG_MULTI_SZ, {'a', 'b', 0, 0}}},
     {0, 20, 5, 0}, {0x00006261, 24, 5, 21}},
    // Policy tools write numbers as strings.
    {"decimal strings are their numbers", true,
     {{"MainColour", REG_SZ, Sz("85")}, {"Coverage", REG_EXPAND_SZ, Sz("12")}, {"ChangeRate", REG_SZ, Sz("0")},
      {"SpawnPoints", REG_SZ, Unterminated("9")}},
     {0, 20, 5, 0}, {85, 12, 0, 9}},
    {"longer than 4 bytes, still a number", true,
     {{"MainColour", REG_SZ, Sz("4294967295")}, {"SpawnPoints", REG_EXPAND_SZ, Sz(std::string(300, '0') + "21")}},
     {0, 20, 5, 0}, {-1, 24, 5, 21}},
    {"strings of no number take the defaults", true,
     {{"MainColour", REG_SZ, Sz("")}, {"Coverage", REG_SZ, Sz(" 8")}, {"ChangeRate", REG_EXPAND_SZ, Sz("%RATE%")},
      {"SpawnPoints", REG_SZ, Sz("4294967296")}},
     {1, 2, 3, 4}, {215, 24, 5, 15}},
    {"a string of no number, later ones still read", true,
     {{"MainColour", REG_SZ, Sz("0x55")}, {"Coverage", REG_SZ, Sz("16")}},
     {0, 20, 5, 0}, {215, 16, 5, 15}},
    {"short value: bytes read, rest zero", true,
     {{"Coverage", REG_BINARY, {0x10, 0x01}}, {"ChangeRate", REG_BINARY, {3}}},
     {0, 20, 5, 0}, {215, 272, 3, 15}},
};

TEST_F(Store, LoadCases) {
  for (const LoadCase& c : LoadCases) {
    SetUp();
    if (c.key) test_store::CreateEmpty();
    for (const StoredValue& v : c.values) test_store::Write(v.name, v.type, v.bytes);
    Settings = c.before;
    LoadSettings();
    EXPECT_EQ(Settings.MainColour, c.after.MainColour) << c.what;
    EXPECT_EQ(Settings.Coverage, c.after.Coverage) << c.what;
    EXPECT_EQ(Settings.ChangeRate, c.after.ChangeRate) << c.what;
    EXPECT_EQ(Settings.SpawnPoints, c.after.SpawnPoints) << c.what;
    EXPECT_EQ(test_store::KeyExists(), c.key) << c.what << ": a load never creates the key";
  }
}

TEST_F(Store, SaveWritesWholeDwordsThatLoadBack) {
  Settings = SettingsRecord{-7, 23.99f, 7.9f, 1000};
  EXPECT_EQ(SaveSettings(), ERROR_SUCCESS);
  const struct { const char* name; uint32_t value; } expected[] = {
      {"MainColour", 0xFFFFFFF9u}, {"Coverage", 23}, {"ChangeRate", 7}, {"SpawnPoints", 1000}};
  for (const auto& e : expected) {
    test_store::Stored s = test_store::Read(e.name);
    EXPECT_TRUE(s.present) << e.name;
    EXPECT_EQ(s.type, DWORD(REG_DWORD)) << e.name;
    EXPECT_EQ(s.size, 4u) << e.name;
    EXPECT_EQ(s.value, e.value) << e.name;
  }
  Settings = SettingsRecord{0, 0, 0, 0};
  LoadSettings();
  EXPECT_EQ(Settings.MainColour, -7);
  EXPECT_EQ(Settings.Coverage, 23.0f);
  EXPECT_EQ(Settings.ChangeRate, 7.0f);
  EXPECT_EQ(Settings.SpawnPoints, 1000);
}

TEST_F(Store, LoadWithoutKeyThenSaveCreatesTheDefaults) {
  LoadSettings();
  SaveSettings();
  EXPECT_EQ(test_store::Read("MainColour").value, 215u);
  EXPECT_EQ(test_store::Read("Coverage").value, 24u);
  EXPECT_EQ(test_store::Read("ChangeRate").value, 5u);
  EXPECT_EQ(test_store::Read("SpawnPoints").value, 15u);
}

// A save that cannot create the key writes nothing, changes nothing in memory and
// answers the system's reason: a key the user may read but not write (as a policy
// makes one), and a key that cannot be made at all (a volatile parent).
TEST_F(Store, SaveThatCannotCreateTheKeyAnswersWhy) {
  struct Case {
    const char* what;
    bool (*prepare)();
    long result;
  } cases[] = {
      {"read-only key", [] {
         test_store::WriteDword("MainColour", 85);
         return test_store::MakeKeyReadOnly();
       },
       ERROR_ACCESS_DENIED},
      {"volatile parent", test_store::MakeKeyUncreatable, ERROR_CHILD_MUST_BE_VOLATILE},
  };
  for (const Case& c : cases) {
    SetUp();
    ASSERT_TRUE(c.prepare()) << c.what;
    const bool existed = test_store::KeyExists();
    Settings = SettingsRecord{12, 16, 3, 9};
    EXPECT_EQ(SaveSettings(), c.result) << c.what;
    EXPECT_EQ(test_store::KeyExists(), existed) << c.what;
    EXPECT_EQ(Settings.MainColour, 12) << c.what;
    EXPECT_EQ(Settings.Coverage, 16.0f) << c.what;
    EXPECT_EQ(Settings.ChangeRate, 3.0f) << c.what;
    EXPECT_EQ(Settings.SpawnPoints, 9) << c.what;
    if (existed) {
      EXPECT_EQ(test_store::Read("MainColour").value, 85u) << c.what << ": the stored value stays";
      EXPECT_FALSE(test_store::Read("Coverage").present) << c.what;
      // Still readable: the saver and the dialog load what the policy set.
      LoadSettings();
      EXPECT_EQ(Settings.MainColour, 85) << c.what;
      EXPECT_EQ(Settings.SpawnPoints, 15) << c.what;
    }
  }
}

TEST_F(Store, StoredValuesTheSceneCannotTakeAreBoundedBeforeDrawing) {
  struct Case { uint32_t coverage; int32_t spawn; float drawnCoverage; int32_t drawnSpawn; } cases[] = {
      {2, 1000, 4, 50}, {3, 51, 4, 50}, {91, 50, 90, 50}, {0xFFFFFFFF, -1, 90, -1}, {0, 0, 0, 0}, {24, 15, 24, 15},
  };
  for (const Case& c : cases) {
    test_store::WriteDword("Coverage", c.coverage);
    test_store::WriteDword("SpawnPoints", uint32_t(c.spawn));
    LoadSettings();
    // The record keeps what is stored (the dialog shows it); the scene sees the bound.
    EXPECT_EQ(Settings.Coverage, float(c.coverage));
    EXPECT_EQ(SceneCoverage(Settings.Coverage), c.drawnCoverage) << c.coverage;
    EXPECT_EQ(SceneSpawnPoints(Settings.SpawnPoints), c.drawnSpawn) << c.spawn;
  }
}

TEST_F(Store, MonitorsValueAndASaveThatLeavesIt) {
  struct Case { const char* what; bool key; std::vector<StoredValue> values; bool perMonitor; } const cases[] = {
      {"no key", false, {}, true},
      {"no value", true, {{"SpawnPoints", REG_DWORD, Le(15)}}, true},
      {"1", true, {{"Monitors", REG_DWORD, Le(1)}}, true},
      {"0", true, {{"Monitors", REG_DWORD, Le(0)}}, false},
      {"7", true, {{"Monitors", REG_DWORD, Le(7)}}, true},
      {"8 bytes of zero: unreadable", true, {{"Monitors", REG_QWORD, std::vector<uint8_t>(8, 0)}}, true},
      {"one byte of zero", true, {{"Monitors", REG_BINARY, {0}}}, false},
      {"the string 0", true, {{"Monitors", REG_SZ, Sz("0")}}, false},
      {"the expandable string 00", true, {{"Monitors", REG_EXPAND_SZ, Sz("00")}}, false},
      {"the string 1", true, {{"Monitors", REG_SZ, Sz("1")}}, true},
      {"an empty string: the default", true, {{"Monitors", REG_SZ, Sz("")}}, true},
      {"no bytes at all: the default", true, {{"Monitors", REG_SZ, {}}}, true},
      {"the string no: the default", true, {{"Monitors", REG_SZ, Sz("no")}}, true},
  };
  for (const Case& c : cases) {
    SetUp();
    if (c.key) test_store::CreateEmpty();
    for (const StoredValue& v : c.values) test_store::Write(v.name, v.type, v.bytes);
    EXPECT_EQ(LoadPerMonitorSetting(), c.perMonitor) << c.what;
    EXPECT_EQ(test_store::KeyExists(), c.key) << c.what << ": a load never creates the key";
  }

  // The dialog's OK saves the four settings and leaves "Monitors" as it was, absent too.
  SetUp();
  Settings = SettingsRecord{100, 8, 2, 6};
  SaveSettings();
  EXPECT_FALSE(test_store::Read("Monitors").present) << "a save writes no Monitors value";
  test_store::WriteDword("Monitors", 0);
  SaveSettings();
  EXPECT_EQ(test_store::Read("Monitors").value, 0u);
  EXPECT_FALSE(LoadPerMonitorSetting());
}

// Another running process follows a save at once: the probe loads in a loop until it
// sees MainColour 77, and prints the four values it loaded.
TEST_F(Store, RunningProcessSeesAnotherProcesssSave) {
  test_store::WriteDword("MainColour", 5);
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, "QuillomarentStoreProbeReady");
  ASSERT_NE(ready, nullptr);
  ChildProcess probe("store_probe.exe");
  ASSERT_TRUE(probe.Started());
  ASSERT_EQ(WaitForSingleObject(ready, 10000), WAIT_OBJECT_0) << "probe never loaded";

  Settings = SettingsRecord{77, 36, 9, 27};
  SaveSettings();

  const std::string output = probe.ReadToEnd();
  EXPECT_EQ(probe.Wait(10000), 0u) << "probe did not see the save: " << output;
  EXPECT_EQ(output, "77 36 9 27\r\n");  // text-mode stdout
  CloseHandle(ready);
}

}  // namespace
