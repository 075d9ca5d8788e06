// The configuration dialog built from the real template 2003, driven from a second
// thread as a user would: slider positions read back with TBM_GETPOS, keys and button
// clicks posted to the controls. On the dialog's own thread, hooks record the trackbar
// messages the procedure sends, so the opening sequence is compared message by message.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/win32/config_dialog.h"
#include "resources/resource_ids.h"
#include "settings/settings.h"
#include "support/registry_fixture.h"

namespace {

constexpr int CancelButton = QUILLO_CANCEL_BUTTON;
constexpr int Sliders[4] = {QUILLO_MAIN_COLOUR_SLIDER, QUILLO_COVERAGE_SLIDER, QUILLO_CHANGE_RATE_SLIDER,
                            QUILLO_SPAWN_POINTS_SLIDER};
const char* const StoreNames[4] = {"MainColour", "Coverage", "ChangeRate", "SpawnPoints"};
constexpr char Caption[] = "Quillomarent Screen Saver";
constexpr DWORD StepTimeoutMs = 5000;

// ---- Recording on the dialog's thread ----

struct SentToSlider {
  int id;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

struct Received {
  UINT message;
  WPARAM wParam;
  INT_PTR answer;
};

// Hook procedures get no context, so what they record lives here.
struct Recording {
  std::vector<SentToSlider> sent;  // trackbar messages sent on the dialog's own thread
  std::vector<Received> received;  // WM_INITDIALOG and WM_COMMAND, as RecordingProc saw them
  HANDLE barrier;                  // set when the dialog's thread takes a barrier mark off its queue
  HHOOK sentHook, postedHook;
} recording;

constexpr WPARAM BarrierMark = 0x51D0;

bool IsTrackbar(HWND window) {
  char name[32] = {};
  GetClassNameA(window, name, sizeof name);
  return lstrcmpiA(name, TRACKBAR_CLASSA) == 0;
}

// wParam is non-zero for messages sent by this thread, so the driver's own TBM_GETPOS
// queries from the other thread stay out of the record.
LRESULT CALLBACK WatchSent(int code, WPARAM fromThisThread, LPARAM lParam) {
  const CWPSTRUCT* m = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && fromThisThread && m->message >= WM_USER && m->message < WM_USER + 64 &&
      IsTrackbar(m->hwnd))
    recording.sent.push_back({GetDlgCtrlID(m->hwnd), m->message, m->wParam, m->lParam});
  return CallNextHookEx(nullptr, code, fromThisThread, lParam);
}

LRESULT CALLBACK WatchPosted(int code, WPARAM removed, LPARAM lParam) {
  const MSG* m = reinterpret_cast<const MSG*>(lParam);
  if (code == HC_ACTION && removed == PM_REMOVE && m->message == WM_NULL && m->wParam == BarrierMark)
    SetEvent(recording.barrier);
  return CallNextHookEx(nullptr, code, removed, lParam);
}

INT_PTR CALLBACK RecordingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR answer = ConfigDialogProc(dialog, message, wParam, lParam);
  if (message == WM_INITDIALOG || message == WM_COMMAND) recording.received.push_back({message, wParam, answer});
  return answer;
}

// ---- The driver, on its own thread ----

struct Driver {
  DWORD dialogThread;
  HWND dialog = nullptr;
  std::string failure;  // the first step that went wrong

  void Fail(const std::string& what) {
    if (failure.empty()) failure = what;
  }

  bool WaitForDialog() {
    for (DWORD waited = 0; waited < StepTimeoutMs; waited += 10) {
      HWND found = FindWindowA("#32770", Caption);
      // Visible only once WM_INITDIALOG has run: the template's WS_VISIBLE is applied after it.
      if (found && GetWindowThreadProcessId(found, nullptr) == dialogThread && IsWindowVisible(found)) {
        dialog = found;
        return true;
      }
      Sleep(10);
    }
    Fail("the dialog did not open");
    return false;
  }

  int32_t Position(int id) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(GetDlgItem(dialog, id), TBM_GETPOS, 0, 0, SMTO_NORMAL, StepTimeoutMs, &result))
      Fail("TBM_GETPOS of " + std::to_string(id) + " got no answer");
    return int32_t(result);
  }

  std::vector<int32_t> Positions() {
    std::vector<int32_t> p;
    for (int id : Sliders) p.push_back(Position(id));
    return p;
  }

  // A key press as the keyboard would deliver it to the control.
  void PressKey(HWND target, UINT key) {
    PostMessageA(target, WM_KEYDOWN, key, 1);
    PostMessageA(target, WM_KEYUP, key, LPARAM(0xC0000001));
  }

  // Returns once the dialog's thread has dealt with everything posted before.
  void Barrier() {
    ResetEvent(recording.barrier);
    PostMessageA(dialog, WM_NULL, BarrierMark, 0);
    if (WaitForSingleObject(recording.barrier, StepTimeoutMs) != WAIT_OBJECT_0) Fail("the dialog stopped taking messages");
  }

  // Clicks a button that should end the dialog and waits until the dialog is gone.
  void ClickToClose(int id) {
    PostMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
    for (DWORD waited = 0; waited < StepTimeoutMs && IsWindow(dialog); waited += 10) Sleep(10);
  }

  bool IsOpen() { return IsWindow(dialog) && IsWindowVisible(dialog); }

  // A message box of the dialog's thread with this caption, or null after the timeout.
  HWND WaitForMessageBox(const char* caption) {
    for (DWORD waited = 0; waited < StepTimeoutMs; waited += 10) {
      for (HWND found = FindWindowExA(nullptr, nullptr, "#32770", caption); found != nullptr;
           found = FindWindowExA(nullptr, found, "#32770", caption))
        if (GetWindowThreadProcessId(found, nullptr) == dialogThread && IsWindowVisible(found)) return found;
      Sleep(10);
    }
    Fail(std::string("no message box captioned \"") + caption + "\"");
    return nullptr;
  }

  // The longest text of a static control in `box`: a message box's message.
  static std::string MessageText(HWND box) {
    std::string text;
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
      char name[16] = {}, buffer[1024] = {};
      GetClassNameA(child, name, sizeof name);
      if (lstrcmpiA(name, "Static") == 0 && GetWindowTextA(child, buffer, sizeof buffer) > int(text.size()))
        text = buffer;
    }
    return text;
  }

  // Presses the box's OK button and waits until the box is gone.
  void DismissMessageBox(HWND box) {
    PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    for (DWORD waited = 0; waited < StepTimeoutMs && IsWindow(box); waited += 10) Sleep(10);
    if (IsWindow(box)) Fail("the message box did not close");
  }

  // Whatever the script did, the dialog must end so the test thread gets back.
  void EnsureClosed() {
    if (dialog == nullptr || !IsWindow(dialog)) return;
    Fail("the script left the dialog open");
    PostMessageA(dialog, WM_COMMAND, CancelButton, 0);
    for (DWORD waited = 0; waited < StepTimeoutMs && IsWindow(dialog); waited += 10) Sleep(10);
    if (IsWindow(dialog)) EndDialog(dialog, -2);
  }
};

// Shows dialog 2003 from this executable's resources and runs `script` against it.
// Answers DialogBoxParamA's result; the driver's failure, if any, goes to `failure`.
INT_PTR RunDialog(DLGPROC procedure, const std::function<void(Driver&)>& script, std::string* failure) {
  recording.sent.clear();
  recording.received.clear();
  recording.barrier = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  recording.sentHook = SetWindowsHookExA(WH_CALLWNDPROC, WatchSent, nullptr, GetCurrentThreadId());
  recording.postedHook = SetWindowsHookExA(WH_GETMESSAGE, WatchPosted, nullptr, GetCurrentThreadId());
  Driver driver{GetCurrentThreadId(), nullptr, {}};
  std::thread thread([&] {
    if (driver.WaitForDialog()) script(driver);
    driver.EnsureClosed();
  });
  INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(QUILLO_CONFIG_DIALOG), nullptr, procedure, 0);
  thread.join();
  UnhookWindowsHookEx(recording.sentHook);
  UnhookWindowsHookEx(recording.postedHook);
  CloseHandle(recording.barrier);
  *failure = driver.failure;
  return result;
}

std::string Hex(uint64_t v) {
  char s[24];
  std::snprintf(s, sizeof s, "0x%llX", static_cast<unsigned long long>(v));
  return s;
}

const char* TrackbarMessageName(UINT m) {
  switch (m) {
    case TBM_GETPOS: return "TBM_GETPOS";
    case TBM_SETRANGE: return "TBM_SETRANGE";
    case TBM_SETPOS: return "TBM_SETPOS";
    case TBM_SETLINESIZE: return "TBM_SETLINESIZE";
    case TBM_SETPAGESIZE: return "TBM_SETPAGESIZE";
    default: return "TBM_?";
  }
}

std::string Describe(const SentToSlider& s) {
  return std::to_string(s.id) + " " + TrackbarMessageName(s.message) + " " + Hex(s.wParam) + " " +
         Hex(uint64_t(s.lParam));
}

// Expected beside actual, row by row; empty when they agree.
std::string CompareSent(const std::vector<SentToSlider>& expected, const std::vector<SentToSlider>& actual) {
  std::string table;
  bool same = expected.size() == actual.size();
  for (size_t i = 0; i < std::max(expected.size(), actual.size()); ++i) {
    const bool want = i < expected.size(), have = i < actual.size();
    const bool match = want && have && expected[i].id == actual[i].id && expected[i].message == actual[i].message &&
                       expected[i].wParam == actual[i].wParam && expected[i].lParam == actual[i].lParam;
    same = same && match;
    char row[160];
    std::snprintf(row, sizeof row, "%s %-40s %s\n", match ? "  " : "!!", want ? Describe(expected[i]).c_str() : "-",
                  have ? Describe(actual[i]).c_str() : "-");
    table += row;
  }
  return same ? "" : "   expected                                 actual\n" + table;
}

// What the procedure sends on opening, for raw (unclamped) positions, then on OK.
std::vector<SentToSlider> OpeningThenOk(const int32_t raw[4], bool ok) {
  const LPARAM ranges[4] = {0x00FF0000, 0x000A0000, 0x000A0000, 0x000C0002};
  const LPARAM pages[4] = {16, 1, 1, 1};
  std::vector<SentToSlider> sent;
  for (int i = 0; i < 4; ++i) {
    sent.push_back({Sliders[i], TBM_SETRANGE, 0, ranges[i]});
    sent.push_back({Sliders[i], TBM_SETPOS, 1, LPARAM(raw[i])});
    sent.push_back({Sliders[i], TBM_SETLINESIZE, 0, 1});
    sent.push_back({Sliders[i], TBM_SETPAGESIZE, 0, pages[i]});
  }
  if (ok)
    for (int id : Sliders) sent.push_back({id, TBM_GETPOS, 0, 0});
  return sent;
}

class ConfigDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    test_store::Delete();
    Settings = SettingsRecord{0, 20.0f, 5.0f, 0};  // as before any load: the dialog runs in a process of its own
  }
  void TearDown() override { test_store::Delete(); }

  static void WriteAll(const uint32_t values[4]) {
    for (int i = 0; i < 4; ++i) test_store::WriteDword(StoreNames[i], values[i]);
  }

  // All four values present as 4-byte REG_DWORD with these numbers.
  static void ExpectStored(const uint32_t values[4], const std::string& what) {
    for (int i = 0; i < 4; ++i) {
      test_store::Stored s = test_store::Read(StoreNames[i]);
      EXPECT_TRUE(s.present) << what << ": " << StoreNames[i];
      EXPECT_EQ(s.type, DWORD(REG_DWORD)) << what << ": " << StoreNames[i];
      EXPECT_EQ(s.size, 4u) << what << ": " << StoreNames[i];
      EXPECT_EQ(int32_t(s.value), int32_t(values[i])) << what << ": " << StoreNames[i];
    }
  }
};

// The dialog's controls are created from the template before WM_INITDIALOG, so the
// class must exist as soon as the process runs: comctl32 registers it when it loads.
TEST_F(ConfigDialog, TrackbarClassExistsBeforeAnyDialog) {
  HMODULE comctl32 = GetModuleHandleA("comctl32.dll");
  ASSERT_NE(comctl32, nullptr);
  // Version 6, where the program's manifest is linked in as in the saver, comes from
  // the side-by-side store; 5 from the system folder. (Wine's DllGetVersion says 5.81
  // for both.)
  char path[MAX_PATH] = {};
  GetModuleFileNameA(comctl32, path, MAX_PATH);
  CharLowerA(path);
  EXPECT_EQ(std::strstr(path, "common-controls") != nullptr, QUILLO_COMCTL_MAJOR == 6) << path;
  WNDCLASSEXA info{};
  info.cbSize = sizeof info;
  EXPECT_TRUE(GetClassInfoExA(GetModuleHandleA(nullptr), "msctls_trackbar32", &info));
}

// ---- Every store case: positions on opening, values after OK ----

struct StoreCase {
  const char* name;
  bool key;
  bool values;         // all four written from `stored`
  uint32_t stored[4];  // MainColour, Coverage, ChangeRate, SpawnPoints
  int32_t raw[4];      // what TBM_SETPOS is given
  int32_t shown[4];    // what the sliders then hold
  uint32_t written[4];
};

const StoreCase StoreCases[] = {
    {"NoKey", false, false, {}, {215, 5, 5, 8}, {215, 5, 5, 8}, {215, 24, 5, 15}},
    // Values that are missing take their defaults, as without a key.
    {"KeyWithoutValues", true, false, {}, {215, 5, 5, 8}, {215, 5, 5, 8}, {215, 24, 5, 15}},
    {"Coverage3", true, true, {215, 3, 5, 15}, {215, 0, 5, 8}, {215, 0, 5, 8}, {215, 4, 5, 15}},
    {"Coverage23", true, true, {215, 23, 5, 15}, {215, 4, 5, 8}, {215, 4, 5, 8}, {215, 20, 5, 15}},
    {"Coverage50", true, true, {215, 50, 5, 15}, {215, 11, 5, 8}, {215, 10, 5, 8}, {215, 44, 5, 15}},
    {"SpawnPoints0", true, true, {215, 24, 5, 0}, {215, 5, 5, 13}, {215, 5, 5, 12}, {215, 24, 5, 3}},
    {"SpawnPoints16", true, true, {215, 24, 5, 16}, {215, 5, 5, 7}, {215, 5, 5, 7}, {215, 24, 5, 18}},
    {"SpawnPoints40", true, true, {215, 24, 5, 40}, {215, 5, 5, 0}, {215, 5, 5, 2}, {215, 24, 5, 33}},
    {"MainColourMinus5", true, true, {uint32_t(-5), 24, 5, 15}, {-5, 5, 5, 8}, {0, 5, 5, 8}, {0, 24, 5, 15}},
    {"MainColour300", true, true, {300, 24, 5, 15}, {300, 5, 5, 8}, {255, 5, 5, 8}, {255, 24, 5, 15}},
    {"ChangeRate11", true, true, {215, 24, 11, 15}, {215, 5, 11, 8}, {215, 5, 10, 8}, {215, 24, 10, 15}},
    {"ChangeRate2To31", true, true, {215, 24, 0x80000000u, 15}, {215, 5, INT32_MIN, 8}, {215, 5, 0, 8},
     {215, 24, 0, 15}},
};

class ConfigDialogStore : public ConfigDialog, public ::testing::WithParamInterface<StoreCase> {};

TEST_P(ConfigDialogStore, OpensAtThePositionsAndOkWritesThem) {
  const StoreCase& c = GetParam();
  if (c.key) test_store::CreateEmpty();
  if (c.values) WriteAll(c.stored);

  std::vector<int32_t> shown;
  std::string failure;
  INT_PTR result = RunDialog(
      ConfigDialogProc,
      [&](Driver& d) {
        shown = d.Positions();
        d.ClickToClose(IDOK);
      },
      &failure);

  EXPECT_EQ(failure, "");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(shown, std::vector<int32_t>(c.shown, c.shown + 4)) << "1025, 1027, 1028, 1030";
  const std::string sent = CompareSent(OpeningThenOk(c.raw, true), recording.sent);
  EXPECT_TRUE(sent.empty()) << sent;
  ExpectStored(c.written, c.name);
}

void PrintTo(const StoreCase& c, std::ostream* out) { *out << c.name; }

INSTANTIATE_TEST_SUITE_P(Cases, ConfigDialogStore, ::testing::ValuesIn(StoreCases),
                         [](const ::testing::TestParamInfo<StoreCase>& info) { return std::string(info.param.name); });

// ---- Moving sliders ----

// Keys that move every slider away from the defaults 215, 5, 5, 8, and where they land.
struct Move {
  int id;
  UINT key;
  int32_t to;
};
constexpr Move Moves[4] = {
    {1025, VK_NEXT, 231},  // a page is 16
    {1027, VK_RIGHT, 6},   // a line is 1
    {1028, VK_HOME, 0},
    {1030, VK_END, 12},
};

std::vector<int32_t> MoveAll(Driver& d) {
  for (const Move& m : Moves) d.PressKey(GetDlgItem(d.dialog, m.id), m.key);
  d.Barrier();
  return d.Positions();
}

const std::vector<int32_t> Moved = {231, 6, 0, 12};

TEST_F(ConfigDialog, MovedSlidersThenOkWriteTheNewPositions) {
  std::vector<int32_t> moved;
  std::string failure;
  INT_PTR result = RunDialog(
      ConfigDialogProc,
      [&](Driver& d) {
        moved = MoveAll(d);
        d.ClickToClose(IDOK);
      },
      &failure);
  EXPECT_EQ(failure, "");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(moved, Moved);
  const uint32_t written[4] = {231, 28, 0, 3};
  ExpectStored(written, "after moving");
  EXPECT_EQ(Settings.MainColour, 231);
  EXPECT_EQ(Settings.Coverage, 28.0f);
  EXPECT_EQ(Settings.ChangeRate, 0.0f);
  EXPECT_EQ(Settings.SpawnPoints, 3);
}

TEST_F(ConfigDialog, MovedSlidersThenCancelLeaveTheStoreAsItWas) {
  struct Start {
    const char* what;
    bool key;
    uint32_t stored[4];
    SettingsRecord loaded;
    int32_t raw[4];
  } starts[] = {
      {"no key", false, {}, {215, 24, 5, 15}, {215, 5, 5, 8}},
      {"four values", true, {100, 12, 3, 27}, {100, 12, 3, 27}, {100, 2, 3, 4}},
  };
  for (const Start& s : starts) {
    SetUp();
    if (s.key) WriteAll(s.stored);
    std::vector<int32_t> before, moved;
    std::string failure;
    INT_PTR result = RunDialog(
        ConfigDialogProc,
        [&](Driver& d) {
          before = d.Positions();
          moved = MoveAll(d);
          d.ClickToClose(CancelButton);
        },
        &failure);
    EXPECT_EQ(failure, "") << s.what;
    EXPECT_EQ(result, 1) << s.what;
    EXPECT_NE(moved, before) << s.what << ": the keys moved nothing";
    if (s.key) {
      ExpectStored(s.stored, s.what);
    } else {
      EXPECT_FALSE(test_store::KeyExists()) << s.what;
    }
    EXPECT_EQ(Settings.MainColour, s.loaded.MainColour) << s.what << ": Cancel reads no slider";
    EXPECT_EQ(Settings.Coverage, s.loaded.Coverage) << s.what;
    EXPECT_EQ(Settings.ChangeRate, s.loaded.ChangeRate) << s.what;
    EXPECT_EQ(Settings.SpawnPoints, s.loaded.SpawnPoints) << s.what;
    const std::string sent = CompareSent(OpeningThenOk(s.raw, false), recording.sent);
    EXPECT_TRUE(sent.empty()) << s.what << ": Cancel reads no slider\n" << sent;
  }
}

// Esc sends IDCANCEL and a close request becomes IDCANCEL too; neither closes the
// dialog. The focus starts on Cancel, and the strip shows at the bitmap's own size
// under the MainColour slider.
TEST_F(ConfigDialog, EscAndCloseRequestLeaveItOpen) {
  bool openAfterEsc = false, openAfterClose = false;
  int focusId = 0;
  SIZE strip = {0, 0};
  RECT slider = {}, stripRect = {};
  std::string failure;
  INT_PTR result = RunDialog(
      RecordingProc,
      [&](Driver& d) {
        GUITHREADINFO gui{};
        gui.cbSize = sizeof gui;
        if (GetGUIThreadInfo(d.dialogThread, &gui)) focusId = GetDlgCtrlID(gui.hwndFocus);
        for (HWND child = GetWindow(d.dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
          if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) != SS_BITMAP) continue;
          BITMAP bitmap{};
          HBITMAP image = HBITMAP(SendMessageA(child, STM_GETIMAGE, IMAGE_BITMAP, 0));
          if (image && GetObjectA(image, sizeof bitmap, &bitmap)) strip = {bitmap.bmWidth, bitmap.bmHeight};
          GetWindowRect(child, &stripRect);
        }
        GetWindowRect(GetDlgItem(d.dialog, 1025), &slider);

        d.PressKey(gui.hwndFocus ? gui.hwndFocus : d.dialog, VK_ESCAPE);
        d.Barrier();
        openAfterEsc = d.IsOpen();
        PostMessageA(d.dialog, WM_CLOSE, 0, 0);
        d.Barrier();  // the close request posts its IDCANCEL behind this mark
        d.Barrier();
        openAfterClose = d.IsOpen();
        d.ClickToClose(CancelButton);
      },
      &failure);
  EXPECT_EQ(failure, "");
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(openAfterEsc);
  EXPECT_TRUE(openAfterClose);
  EXPECT_EQ(focusId, CancelButton);
  EXPECT_EQ(strip.cx, 256);
  EXPECT_EQ(strip.cy, 16);
  EXPECT_GE(stripRect.top, slider.bottom) << "the strip sits under the slider";
  EXPECT_LT(stripRect.left, slider.right);
  EXPECT_GT(stripRect.right, slider.left);
  EXPECT_FALSE(test_store::KeyExists()) << "nothing saved";

  // What the procedure received and answered: the two IDCANCELs change nothing; only
  // the Cancel button's click ends the dialog.
  const Received expected[] = {
      {WM_INITDIALOG, 0, TRUE},
      {WM_COMMAND, IDCANCEL, FALSE},
      {WM_COMMAND, IDCANCEL, FALSE},
      {WM_COMMAND, MAKEWPARAM(CancelButton, BN_CLICKED), FALSE},
  };
  std::string table;
  bool same = recording.received.size() == std::size(expected);
  for (size_t i = 0; i < std::max(recording.received.size(), std::size(expected)); ++i) {
    const bool want = i < std::size(expected), have = i < recording.received.size();
    auto text = [](const Received& r) {
      return std::string(r.message == WM_INITDIALOG ? "WM_INITDIALOG" : "WM_COMMAND") + " " + Hex(r.wParam) +
             " -> " + std::to_string(r.answer);
    };
    const bool match = want && have && expected[i].message == recording.received[i].message &&
                       (expected[i].message == WM_INITDIALOG || expected[i].wParam == recording.received[i].wParam) &&
                       expected[i].answer == recording.received[i].answer;
    same = same && match;
    table += std::string(match ? "   " : "!! ") + (want ? text(expected[i]) : "-") + "    |    " +
             (have ? text(recording.received[i]) : "-") + "\n";
  }
  EXPECT_TRUE(same) << "   expected    |    actual\n" << table;
}

std::string SystemText(DWORD code) {
  char text[512] = {};
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                sizeof text, nullptr);
  while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n')) text[--length] = '\0';
  return text;
}

// The colour strip as its static paints it (WM_PRINTCLIENT: the static's own drawing,
// onto a 32-bit memory bitmap of its client area, which its sunken edge makes narrower
// than the bitmap). Along its middle row every column is a colour of the gradient: each
// channel within the range of the two neighbouring columns' values. A shrink that ANDs
// the dropped columns into their neighbours breaks that (red 140 and 121 give 8), and
// so does a column of one pure primary in the middle of a leg.
TEST_F(ConfigDialog, StripShowsOnlyTheGradientsColours) {
  struct Pixel {
    int r, g, b;
  };
  std::vector<Pixel> row;
  SIZE bitmapSize = {0, 0};
  std::string failure;
  RunDialog(
      RecordingProc,
      [&](Driver& d) {
        HWND strip = nullptr;
        for (HWND child = GetWindow(d.dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
          if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP) strip = child;
        RECT client = {};
        if (strip == nullptr || !GetClientRect(strip, &client) || client.right <= 2 || client.bottom <= 0) {
          d.Fail("no strip with a client area");
          d.ClickToClose(CancelButton);
          return;
        }
        BITMAP bitmap{};
        HBITMAP image = HBITMAP(SendMessageA(strip, STM_GETIMAGE, IMAGE_BITMAP, 0));
        if (image && GetObjectA(image, sizeof bitmap, &bitmap)) bitmapSize = {bitmap.bmWidth, bitmap.bmHeight};
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = client.right;
        info.bmiHeader.biHeight = -client.bottom;  // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HDC memory = CreateCompatibleDC(nullptr);
        HBITMAP target = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (memory == nullptr || target == nullptr || bits == nullptr) {
          d.Fail("no memory bitmap");
        } else {
          HGDIOBJ previous = SelectObject(memory, target);
          DWORD_PTR answer = 0;
          if (!SendMessageTimeoutA(strip, WM_PRINTCLIENT, WPARAM(memory), PRF_CLIENT, SMTO_NORMAL, StepTimeoutMs,
                                   &answer))
            d.Fail("WM_PRINTCLIENT got no answer");
          GdiFlush();
          const uint32_t* middle = static_cast<const uint32_t*>(bits) + (client.bottom / 2) * client.right;
          for (int x = 0; x < client.right; ++x)
            row.push_back({int(middle[x] >> 16 & 0xFF), int(middle[x] >> 8 & 0xFF), int(middle[x] & 0xFF)});
          SelectObject(memory, previous);
        }
        if (target) DeleteObject(target);
        if (memory) DeleteDC(memory);
        d.ClickToClose(CancelButton);
      },
      &failure);
  EXPECT_EQ(failure, "");
  ASSERT_GT(row.size(), 2u);
  const std::string size = std::to_string(row.size()) + " columns from a bitmap " + std::to_string(bitmapSize.cx) +
                           " wide";
  // A strip that was never painted, or painted one colour, has no gradient to hold to.
  int changes = 0;
  for (size_t x = 1; x < row.size(); ++x)
    changes += row[x].r != row[x - 1].r || row[x].g != row[x - 1].g || row[x].b != row[x - 1].b;
  EXPECT_GT(changes, int(row.size()) / 2) << size << ": the strip is not painted as a gradient";
  std::string off;
  for (size_t x = 1; x + 1 < row.size(); ++x) {
    const Pixel &left = row[x - 1], &c = row[x], &right = row[x + 1];
    auto within = [](int v, int a, int b) { return v >= std::min(a, b) && v <= std::max(a, b); };
    if (within(c.r, left.r, right.r) && within(c.g, left.g, right.g) && within(c.b, left.b, right.b)) continue;
    char line[160];
    std::snprintf(line, sizeof line, "\n  column %zu (%d,%d,%d) between (%d,%d,%d) and (%d,%d,%d)", x, c.r, c.g, c.b,
                  left.r, left.g, left.b, right.r, right.g, right.b);
    off += line;
  }
  EXPECT_EQ(off, "") << size << ": columns off the gradient";
}

// A store the user may read but not write (a policy's read-only key), or one that
// cannot be made at all: OK says so in a message box owned by the dialog, with the
// system's reason, and the dialog stays open with nothing saved; Cancel still leaves.
TEST_F(ConfigDialog, OkThatCannotSaveSaysWhyAndStaysOpen) {
  struct Case {
    const char* what;
    bool (*prepare)();
    DWORD code;
    int32_t movedColour;  // where a page down takes MainColour from the stored value
  } cases[] = {
      {"read-only key", [] {
         test_store::WriteDword("MainColour", 85);
         return test_store::MakeKeyReadOnly();
       },
       ERROR_ACCESS_DENIED, 101},
      {"volatile parent", test_store::MakeKeyUncreatable, ERROR_CHILD_MUST_BE_VOLATILE, 231},
  };
  for (const Case& c : cases) {
    SetUp();
    ASSERT_TRUE(c.prepare()) << c.what;
    const bool existed = test_store::KeyExists();
    const std::vector<int32_t> expectedMoves = {c.movedColour, 6, 0, 12};
    std::string text, reason = SystemText(c.code);
    HWND owner = nullptr, dialog = nullptr;
    bool openAfterBox = false;
    std::vector<int32_t> moved;
    std::string failure;
    INT_PTR result = RunDialog(
        RecordingProc,
        [&](Driver& d) {
          dialog = d.dialog;
          moved = MoveAll(d);
          PostMessageA(GetDlgItem(d.dialog, IDOK), BM_CLICK, 0, 0);
          HWND box = d.WaitForMessageBox("Quillomarent");
          if (box == nullptr) return;
          text = Driver::MessageText(box);
          owner = GetWindow(box, GW_OWNER);
          d.DismissMessageBox(box);
          d.Barrier();
          openAfterBox = d.IsOpen();
          d.ClickToClose(CancelButton);
        },
        &failure);
    EXPECT_EQ(failure, "") << c.what;
    EXPECT_EQ(result, 1) << c.what;
    EXPECT_NE(text.find("The settings could not be saved"), std::string::npos) << c.what << ": " << text;
    EXPECT_FALSE(reason.empty()) << c.what;
    EXPECT_NE(text.find(reason), std::string::npos) << c.what << ": " << text << "\nwithout the reason: " << reason;
    EXPECT_EQ(owner, dialog) << c.what << ": the box is the dialog's";
    EXPECT_TRUE(openAfterBox) << c.what;
    EXPECT_EQ(moved, expectedMoves) << c.what;
    EXPECT_EQ(test_store::KeyExists(), existed) << c.what;
    if (existed) {
      EXPECT_EQ(test_store::Read("MainColour").value, 85u) << c.what << ": the stored value stays";
      EXPECT_FALSE(test_store::Read("Coverage").present) << c.what;
    }
    // The settings in memory are the sliders' (OK took them), though not saved.
    EXPECT_EQ(Settings.MainColour, c.movedColour) << c.what;
    EXPECT_EQ(Settings.SpawnPoints, 3) << c.what;
    // OK, then Cancel: the failed OK did not end the dialog.
    ASSERT_EQ(recording.received.size(), 3u) << c.what;
    EXPECT_EQ(recording.received[1].message, UINT(WM_COMMAND)) << c.what;
    EXPECT_EQ(LOWORD(recording.received[1].wParam), IDOK) << c.what;
    EXPECT_EQ(LOWORD(recording.received[2].wParam), CancelButton) << c.what;
  }
}

}  // namespace
