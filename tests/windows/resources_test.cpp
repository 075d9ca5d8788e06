// The executable's resources read back from the built module and decoded byte by byte:
// dialog 2003, bitmap 113, icon group 109, string 1 and the version block, all in
// English (United Kingdom), and nothing else but an application manifest.
// QUILLO_RESOURCE_MODULE names another module to read (the saver itself); without it
// the test reads its own executable, which links the same resource script.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Copies resources out of a loaded module as raw bytes and walks them with a small cursor,
// checking every offset-dependent field in stored order, so a read dropped or swapped shifts all
// that follow it. The tests share one module handle, fetch bytes by type and id, and assert on
// their presence or size before indexing into them. Tables and listings are gathered first and
// printed whole, so one failure shows what differs. The icon, string, version and manifest tests
// then ask the platform for the same data, which catches bytes that decode well here but that
// Windows would not accept.
constexpr WORD EnglishUk = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_UK);  // 0x0809

// The environment path wins over the running executable. The version test also needs this path,
// because that part of the API reads a file and not a loaded module.
std::string ModulePath() {
  if (const char* path = std::getenv("QUILLO_RESOURCE_MODULE")) return path;
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  return path;
}

HMODULE Module() {
  // Resolved once, on the first call, and kept for the life of the process. A named module is
  // mapped as data, so its entry point does not run and its imports are not loaded.
  static HMODULE module = std::getenv("QUILLO_RESOURCE_MODULE")
                              ? LoadLibraryExA(ModulePath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)
                              : GetModuleHandleA(nullptr);
  return module;
}

// Returns a copy, or an empty vector when the resource is not found. Callers therefore assert on
// emptiness or on an exact size before they read.
std::vector<uint8_t> Resource(LPCSTR type, WORD id) {
  HRSRC found = FindResourceExA(Module(), type, MAKEINTRESOURCEA(id), EnglishUk);
  if (found == nullptr) return {};
  const uint8_t* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(Module(), found)));
  return std::vector<uint8_t>(bytes, bytes + SizeofResource(Module(), found));
}

// Little-endian reader over a resource; reads past the end fail the test and give 0.
struct Reader {
  // A reference, not a copy: the vector must outlive the reader, so tests keep it in a local
  // variable and never pass a temporary.
  const std::vector<uint8_t>& bytes;
  // Offset from the start of the resource. Alignment is worked out from it, so a reader must begin
  // at 0 of the whole block and not at some inner part.
  size_t at;
  // Stays set once a read has failed, so one check after a long run of reads covers them all.
  bool overrun = false;

  // Takes at most 4 bytes, the width of the result. The bytes C4 00 C0 90 give 0x90C000C4.
  uint32_t Take(size_t n) {
    if (at + n > bytes.size()) {
      overrun = true;
      // Moving to the end makes later reads overrun too, instead of picking up stray bytes from
      // the tail after a larger read has failed.
      at = bytes.size();
      return 0;
    }
    uint32_t v = 0;
    for (size_t i = 0; i < n; ++i) v |= uint32_t(bytes[at + i]) << (8 * i);
    at += n;
    return v;
  }
  uint16_t Word() { return uint16_t(Take(2)); }
  uint32_t Dword() { return Take(4); }
  int16_t Short() { return int16_t(Take(2)); }
  // Rounds up to a multiple of 4 and leaves aligned offsets alone: 5 becomes 8, 8 stays 8.
  void AlignDword() { at = (at + 3) & ~size_t(3); }
  // A zero-terminated wide string of ASCII characters.
  std::string Wide() {
    std::string s;
    // A read past the end gives 0, so an unterminated string stops as well. A character outside
    // ASCII becomes '?', which keeps the length and makes the comparison fail visibly.
    for (uint16_t c = Word(); c != 0 && !overrun; c = Word()) s += c < 128 ? char(c) : '?';
    return s;
  }
  // A name or an ordinal as dialog templates store them: ordinals print as "#n".
  std::string NameOrOrdinal() {
    // The marker 0xFFFF is only peeked at here, after a bounds check, so that a plain string is
    // still whole for Wide. The words FFFF 0080 give "#128"; a single 0000 gives an empty string.
    if (at + 2 <= bytes.size() && bytes[at] == 0xFF && bytes[at + 1] == 0xFF) {
      Word();
      return "#" + std::to_string(Word());
    }
    return Wide();
  }
};

// ---- Which resources there are ----

BOOL CALLBACK AddLanguage(HMODULE, LPCSTR type, LPCSTR name, WORD language, LONG_PTR out) {
  // The last parameter carries the address of the caller's set through all three callbacks. A
  // resource named by a string is recorded as -1, which no expected entry has, so it shows up as
  // an extra.
  reinterpret_cast<std::set<std::tuple<int, int, int>>*>(out)->insert(
      {int(reinterpret_cast<uintptr_t>(type)), IS_INTRESOURCE(name) ? int(reinterpret_cast<uintptr_t>(name)) : -1,
       language});
  return TRUE;
}
BOOL CALLBACK AddName(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR out) {
  return EnumResourceLanguagesA(module, type, name, AddLanguage, out);
}
// The enumeration nests: each type lists its names here, and each name lists its languages in
// AddName. Returning the inner result passes a failed enumeration outwards.
BOOL CALLBACK AddType(HMODULE module, LPSTR type, LONG_PTR out) {
  return EnumResourceNamesA(module, type, AddName, out);
}

TEST(Resources, OnlyTheListedOnesAllInEnglishUk) {
  ASSERT_NE(Module(), nullptr) << ModulePath();
  std::set<std::tuple<int, int, int>> found;
  // The result is not needed: an enumeration that stops early leaves entries out of the set, and
  // the comparison below reports them.
  EnumResourceTypesA(Module(), AddType, reinterpret_cast<LONG_PTR>(&found));
  std::set<std::tuple<int, int, int>> expected = {
      {5, 2003, EnglishUk},  // RT_DIALOG
      {2, 113, EnglishUk},   // RT_BITMAP
      {3, 1, EnglishUk},     // RT_ICON: the group's five images
      {3, 2, EnglishUk},     {3, 3, EnglishUk}, {3, 4, EnglishUk}, {3, 5, EnglishUk},
      {14, 109, EnglishUk},  // RT_GROUP_ICON
      {6, 1, EnglishUk},     // RT_STRING, block 1: ids 0 to 15
      {16, 1, EnglishUk},    // RT_VERSION
      {24, 1, EnglishUk},    // RT_MANIFEST, the application manifest
  };
  std::string listing;
  for (const auto& [type, name, language] : found) {
    char line[64];
    std::snprintf(line, sizeof line, "  type %d name %d language 0x%04X\n", type, name, language);
    listing += line;
  }
  EXPECT_EQ(found, expected) << "found:\n" << listing;
}

// ---- Dialog 2003 ----

struct Control {
  int id;  // as stored: -1 is 0xFFFF
  // Either may hold an ordinal as "#n": the window classes the system predefines, or a bitmap
  // number in place of a caption.
  std::string classId, text;
  int x, y, width, height;
  uint32_t style;
};

bool operator==(const Control& a, const Control& b) {
  return a.id == b.id && a.classId == b.classId && a.text == b.text && a.x == b.x && a.y == b.y &&
         a.width == b.width && a.height == b.height && a.style == b.style;
}

// The column widths match the heading printed with the table in the dialog test. The text is added
// outside the buffer, so a long caption is not cut.
std::string Describe(const Control& c) {
  char line[160];
  std::snprintf(line, sizeof line, "%5d %-18s %-5d%-5d%-5d%-5d0x%08X \"", c.id, c.classId.c_str(), c.x, c.y, c.width,
                c.height, c.style);
  return line + c.text + "\"";
}

// Templates store the predefined classes as numbers, 0x0080 for a button and 0x0082 for a static
// control; the trackbar, a common control, is stored by name.
const std::string Button = "#128", Static = "#130", Trackbar = "msctls_trackbar32";

// In template order, which is also how the controls are compared. Most share the id -1, so
// position is what tells them apart. The static control with text "#113" has the bitmap style 0x0E
// and shows bitmap 113.
const Control ExpectedControls[] = {
    {-1, Static, "Quillomarent Screen Saver by Tolvercane", 27, 10, 160, 8, 0x50020001},
    {-1, Static, "Vantorix, 2026", 32, 25, 150, 8, 0x50020001},
    {-1, Button, "", 7, 0, 200, 40, 0x50000007},
    {1012, Button, "Cancel", 125, 215, 50, 14, 0x50030301},
    {1, Button, "OK", 39, 215, 50, 14, 0x50030301},
    {1025, Trackbar, "Slider1", 12, 65, 141, 14, 0x50000010},
    {-1, Static, "#113", 18, 80, 129, 9, 0x5000100E},
    {-1, Static, "MainColour Selection", 35, 55, 95, 10, 0x50020201},
    {1028, Trackbar, "Slider2", 22, 124, 120, 14, 0x50000001},
    {-1, Static, "Rate of Color Change", 47, 109, 70, 8, 0x50020001},
    {-1, Static, "Slow", 22, 139, 17, 10, 0x50020000},
    {-1, Static, "Medium", 68, 139, 29, 10, 0x50020001},
    {-1, Static, "Fast", 130, 139, 17, 10, 0x50020000},
    {1027, Trackbar, "Slider2", 22, 176, 120, 14, 0x50000001},
    {-1, Static, "Surface Coverage", 35, 163, 95, 8, 0x50020001},
    {-1, Static, "Low", 23, 193, 15, 10, 0x50020000},
    {-1, Static, "Normal", 68, 193, 29, 10, 0x50020001},
    {-1, Static, "High", 129, 193, 17, 10, 0x50020000},
    {-1, Button, "", 10, 99, 145, 55, 0x50000007},
    {-1, Button, "", 10, 153, 145, 55, 0x50000007},
    {-1, Button, "", 10, 45, 145, 55, 0x50000007},
    {-1, Button, "", 155, 45, 48, 163, 0x50000007},
    {-1, Static, "Lots of                 Lightning", 158, 52, 42, 18, 0x50020001},
    {-1, Static, "Not much                Lightning", 158, 188, 42, 17, 0x50020001},
    {1030, Trackbar, "Slider2", 169, 70, 21, 118, 0x5000000B},
    {-1, Static, "<=", 190, 135, 9, 10, 0x50020000},
};

TEST(Resources, Dialog2003IsThePlainTemplateWithItsTwentySixControls) {
  const std::vector<uint8_t> bytes = Resource(MAKEINTRESOURCEA(5), 2003);
  ASSERT_FALSE(bytes.empty());
  Reader r{bytes, 0};
  const uint32_t style = r.Dword();
  // Words 1 and 0xFFFF read together as 0xFFFF0001, so the high half gives an extended template
  // away. Its fields lie at other offsets, and the reads below would not fit it.
  EXPECT_NE(style & 0xFFFF0000u, 0xFFFF0000u) << "an extended template starts with 1, 0xFFFF";
  // Popup, visible, caption, modal frame, 3-D look and 0x40, the set-font bit. That last bit is
  // why a point size and a face name follow the title.
  EXPECT_EQ(style, 0x90C000C4u);
  EXPECT_EQ(style & WS_SYSMENU, 0u) << "no system menu, no close box";
  EXPECT_EQ(r.Dword(), 0u) << "extended style";
  const int count = r.Word();
  EXPECT_EQ(count, 26);
  // Each declarator is evaluated in full before the next, so the four reads run left to right. As
  // arguments of one function call their order would be open.
  const int x = r.Short(), y = r.Short(), width = r.Short(), height = r.Short();
  EXPECT_EQ(x, 128);
  EXPECT_EQ(y, 120);
  EXPECT_EQ(width, 214);
  EXPECT_EQ(height, 240);
  EXPECT_EQ(r.NameOrOrdinal(), "") << "menu";
  EXPECT_EQ(r.NameOrOrdinal(), "") << "class";
  EXPECT_EQ(r.Wide(), "Quillomarent Screen Saver");
  EXPECT_EQ(r.Word(), 10) << "point size";
  EXPECT_EQ(r.Wide(), "MS Sans Serif");

  std::vector<Control> controls;
  for (int i = 0; i < count && !r.overrun; ++i) {
    // Every control starts on a 4-byte boundary, and how much padding comes before it depends on
    // the length of the previous text. Without this step the style would be read from the wrong
    // offset.
    r.AlignDword();
    Control c;
    c.style = r.Dword();
    EXPECT_EQ(r.Dword(), 0u) << "control " << i + 1 << ": extended style";
    c.x = r.Short();
    c.y = r.Short();
    c.width = r.Short();
    c.height = r.Short();
    // Sign-extends the stored word, so 0xFFFF compares equal to the -1 in the table.
    c.id = int16_t(r.Word());
    c.classId = r.NameOrOrdinal();
    c.text = r.NameOrOrdinal();
    // A nonzero count would mean extra bytes follow that this loop does not step over, so the
    // controls after it would be misread.
    EXPECT_EQ(r.Word(), 0) << "control " << i + 1 << ": creation data";
    controls.push_back(c);
  }
  EXPECT_FALSE(r.overrun);
  // Up to 3 bytes of padding to the next 4-byte boundary may remain.
  EXPECT_LE(bytes.size() - r.at, 3u) << "bytes after the last control";

  // The longer of the two lists sets the row count, so a missing or an extra control gets a row of
  // its own with "-" on the other side.
  const size_t rows = std::max(controls.size(), std::size(ExpectedControls));
  std::string table;
  bool same = controls.size() == std::size(ExpectedControls);
  for (size_t i = 0; i < rows; ++i) {
    const bool have = i < controls.size(), want = i < std::size(ExpectedControls);
    const bool match = have && want && controls[i] == ExpectedControls[i];
    same = same && match;
    table += (match ? "   " : "!! ") + std::to_string(i + 1) + "\n     expected " +
             (want ? Describe(ExpectedControls[i]) : "-") + "\n     actual   " +
             (have ? Describe(controls[i]) : "-") + "\n";
  }
  EXPECT_TRUE(same) << "     id    class              x    y    w    h    style\n" << table;
}

// ---- Bitmap 113 ----

TEST(Resources, Bitmap113IsThe256By16ColourStrip) {
  const std::vector<uint8_t> bytes = Resource(MAKEINTRESOURCEA(2), 113);
  // 40 bytes of header plus 256 x 16 pixels of 3 bytes: 40 + 12288. The resource has no bitmap
  // file header, so the reads start at the info header.
  ASSERT_EQ(bytes.size(), 12328u);
  Reader r{bytes, 0};
  EXPECT_EQ(r.Dword(), 40u);
  EXPECT_EQ(int32_t(r.Dword()), 256);
  EXPECT_EQ(int32_t(r.Dword()), 16) << "positive height: rows bottom-up";
  EXPECT_EQ(r.Word(), 1);
  EXPECT_EQ(r.Word(), 24);
  EXPECT_EQ(r.Dword(), uint32_t(BI_RGB));
  // The value is not checked, but the read has to stay, or the fields after it would shift by 4
  // bytes.
  r.Dword();  // image size, which BI_RGB does not need
  // Pixels per metre, across and then down: about 75 to the inch.
  EXPECT_EQ(r.Dword(), 2952u);
  EXPECT_EQ(r.Dword(), 2952u);
  EXPECT_EQ(r.Dword(), 0u) << "no colour table";
  EXPECT_EQ(r.Dword(), 0u);
  auto pixel = [&](int row, int x) {
    // A row is 256 x 3 = 768 bytes, already a multiple of 4, so there is no row padding. Row 1,
    // column 43 starts at 40 + 768 + 129 = 937. The last pixel ends at byte 12327, the final one
    // of the asserted size.
    size_t p = 40 + size_t(row) * 768 + size_t(x) * 3;
    // Stored as blue, green, red; put together as 0xRRGGBB to compare with the table.
    return uint32_t(bytes[p + 2]) << 16 | uint32_t(bytes[p + 1]) << 8 | bytes[p];
  };
  // Samples close to the sixths of the strip (256 / 6 is about 42.7), where the pure colours fall,
  // plus the last column, which stops just short of red.
  const struct {
    int x;
    uint32_t rgb;
  } columns[] = {{0, 0xFF0000},   {43, 0xFFFF00},  {85, 0x00FF00}, {128, 0x00FFFF},
                 {171, 0x0000FF}, {213, 0xFF00FF}, {255, 0xFF000F}};
  for (const auto& c : columns) {
    for (int row = 0; row < 16; ++row) {
      EXPECT_EQ(pixel(row, c.x), c.rgb) << "row " << row << " column " << c.x;
    }
  }
  // Columns that are not sampled above are only held to being the same in all 16 rows.
  for (int x = 0; x < 256; ++x) {
    for (int row = 1; row < 16; ++row) EXPECT_EQ(pixel(row, x), pixel(0, x)) << "row " << row << " column " << x;
  }
}

// ---- String 1 ----

TEST(Resources, StringOneIsTheSaversDescription) {
  const std::vector<uint8_t> bytes = Resource(MAKEINTRESOURCEA(6), 1);  // block 1 holds ids 0 to 15
  ASSERT_FALSE(bytes.empty());
  Reader r{bytes, 0};
  // A block holds 16 strings, each a length word followed by that many characters with no
  // terminator. An unused id is a lone 0 word, so the empty ones must be read too in order to
  // reach the next.
  for (int id = 0; id < 16; ++id) {
    std::string s;
    for (int n = r.Word(); n > 0; --n) s += char(r.Word());
    EXPECT_EQ(s, id == 1 ? "Quillomarent Screen Saver" : "") << "string " << id;
  }
  EXPECT_FALSE(r.overrun);
  char loaded[64] = {};
  // The count leaves out the terminator: 12 + 1 + 6 + 1 + 5 = 25.
  EXPECT_EQ(LoadStringA(Module(), 1, loaded, sizeof loaded), 25);
  EXPECT_STREQ(loaded, "Quillomarent Screen Saver");
}

// ---- Icon group 109 ----

// The colour image of `icon`, as 32-bit BGRA rows top-down; empty when it has none.
std::vector<uint8_t> IconColours(HICON icon, int* width) {
  ICONINFO info{};
  // GetIconInfo hands over new bitmaps that the caller owns; both are deleted below on every path
  // that gets past this line.
  if (icon == nullptr || !GetIconInfo(icon, &info)) return {};
  std::vector<uint8_t> pixels;
  BITMAP colour{};
  // A black-and-white icon has no colour bitmap. The width is then left as the caller set it and
  // the result stays empty.
  if (info.hbmColor != nullptr && GetObjectA(info.hbmColor, sizeof colour, &colour)) {
    *width = colour.bmWidth;
    BITMAPINFO format{};
    // The negative height asks for rows from the top down, so the first 4 bytes are the top left
    // pixel. The 256-pixel test counts its offsets from there.
    format.bmiHeader = {sizeof(BITMAPINFOHEADER), colour.bmWidth, -colour.bmHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    pixels.resize(size_t(colour.bmWidth) * size_t(colour.bmHeight) * 4);
    HDC dc = GetDC(nullptr);
    // Returns the number of rows copied; a partial copy is thrown away and reported as empty.
    if (GetDIBits(dc, info.hbmColor, 0, UINT(colour.bmHeight), pixels.data(), &format, DIB_RGB_COLORS) !=
        colour.bmHeight)
      pixels.clear();
    ReleaseDC(nullptr, dc);
  }
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  return pixels;
}

// The group's directory: images 1 to 5 of 16, 24, 32, 48 and 256 pixels (256 written as
// 0), 32-bit colour, each the size its entry gives. The four small ones are bitmaps with
// a 32-bit header twice as tall as wide; the 256-pixel one is a PNG file of 8-bit RGBA,
// the form the platform reads at that size from Vista on. The platform takes each as
// an icon of its size, and picks the 48-pixel one for a request of 48, the 256-pixel one
// for 256.
TEST(Resources, IconGroup109HoldsFourBitmapsAndA256PixelPng) {
  const std::vector<uint8_t> group = Resource(MAKEINTRESOURCEA(14), 109);
  // A header of 6 bytes and five entries of 14, 76 in all.
  ASSERT_EQ(group.size(), 6u + 5 * 14u);
  Reader g{group, 0};
  EXPECT_EQ(g.Word(), 0);
  EXPECT_EQ(g.Word(), 1) << "icon";
  EXPECT_EQ(g.Word(), 5) << "images";
  const int sides[5] = {16, 24, 32, 48, 256};
  for (int i = 0; i < 5; ++i) {
    const int side = sides[i];
    // The side is a single byte, which cannot hold 256: 256 % 256 is 0, while 48 stays 48.
    EXPECT_EQ(g.Take(1), uint32_t(side % 256)) << side;
    EXPECT_EQ(g.Take(1), uint32_t(side % 256)) << side;
    EXPECT_EQ(g.Take(1), 0u) << side << ": no palette";
    EXPECT_EQ(g.Take(1), 0u);
    EXPECT_EQ(g.Word(), 1) << side << ": planes";
    EXPECT_EQ(g.Word(), 32) << side << ": bits a pixel";
    const uint32_t bytes = g.Dword();
    // In a resource the entry ends in the id of an icon image, where an .ico file would have an
    // offset. That id leads to the bytes fetched next.
    const WORD id = g.Word();
    EXPECT_EQ(id, i + 1) << side;
    const std::vector<uint8_t> image = Resource(MAKEINTRESOURCEA(3), id);
    // Stops the test on a mismatch, since the checks below would then be reading the wrong image.
    ASSERT_EQ(image.size(), bytes) << side;
    if (side < 256) {
      Reader r{image, 0};
      EXPECT_EQ(r.Dword(), 40u) << side;
      EXPECT_EQ(int32_t(r.Dword()), side);
      EXPECT_EQ(int32_t(r.Dword()), 2 * side) << side << ": colour image and mask";
      EXPECT_EQ(r.Word(), 1) << side;
      EXPECT_EQ(r.Word(), 32) << side;
      EXPECT_EQ(r.Dword(), uint32_t(BI_RGB)) << side;
    } else {
      // Compared as bytes because PNG numbers are big-endian: the width 256 is 0, 0, 1, 0, which
      // Reader would turn into 65536.
      const uint8_t pngStart[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                  0, 0, 1, 0, 0, 0, 1, 0, 8, 6};  // 256 x 256, 8 bits a channel, RGBA
      ASSERT_GE(image.size(), sizeof pngStart);
      EXPECT_EQ(std::memcmp(image.data(), pngStart, sizeof pngStart), 0) << "a 256 x 256 RGBA PNG file";
      EXPECT_LT(bytes, 16384u) << "compressed";
    }
    // Made without the shared flag, so the test owns the icon and destroys it below. The
    // const_cast is there because the parameter is a non-const pointer.
    HICON icon = CreateIconFromResourceEx(const_cast<uint8_t*>(image.data()), DWORD(image.size()), TRUE, 0x00030000,
                                          side, side, 0);
    EXPECT_NE(icon, nullptr) << side << ": the platform takes the image as an icon";
    // Stays 0 when the colours cannot be read, so the size check fails as well and does not see
    // the previous icon's width.
    int width = 0;
    EXPECT_FALSE(IconColours(icon, &width).empty()) << side;
    EXPECT_EQ(width, side);
    if (icon != nullptr) DestroyIcon(icon);
  }
  EXPECT_FALSE(g.overrun);
  // A writable copy, because the lookup takes a non-const pointer. It answers with an image id,
  // and ids here run in order of size, so 4 means 48 pixels.
  std::vector<uint8_t> directory = group;
  EXPECT_EQ(LookupIconIdFromDirectoryEx(directory.data(), TRUE, 48, 48, LR_DEFAULTCOLOR), 4) << "the 48-pixel image";
  EXPECT_EQ(LookupIconIdFromDirectoryEx(directory.data(), TRUE, 256, 256, LR_DEFAULTCOLOR), 5)
      << "the 256-pixel image";
}

// The group loads by number at 256 pixels as the shell loads it: the sphere's yellow
// centre, opaque, on a transparent corner.
TEST(Resources, IconGroup109LoadsAt256Pixels) {
  HICON icon = static_cast<HICON>(LoadImageA(Module(), MAKEINTRESOURCEA(109), IMAGE_ICON, 256, 256, LR_DEFAULTCOLOR));
  ASSERT_NE(icon, nullptr);
  int width = 0;
  const std::vector<uint8_t> pixels = IconColours(icon, &width);
  // Destroyed before the assertions, which leave the function when they fail; the pixels are
  // already a copy.
  DestroyIcon(icon);
  ASSERT_EQ(width, 256);
  ASSERT_EQ(pixels.size(), 256u * 256u * 4u);
  // Offset (128 x 256 + 128) x 4 = 131584. The bytes are blue, green, red, alpha, so 0, 255, 255,
  // 255 is opaque yellow.
  const uint8_t* centre = &pixels[(128 * 256 + 128) * 4];
  EXPECT_TRUE(centre[0] == 0 && centre[1] == 255 && centre[2] == 255 && centre[3] == 255)
      << "centre " << int(centre[2]) << "," << int(centre[1]) << "," << int(centre[0]) << " alpha " << int(centre[3]);
  EXPECT_EQ(pixels[3], 0) << "the corner is transparent";
}

// ---- Version block ----

// One node of a version block: length, value length, type, key, value, children.
struct VersionNode {
  std::string key;
  std::vector<uint8_t> value;  // raw; a text value holds its wide characters
  int type;                    // 1 text, 0 binary
  std::vector<VersionNode> children;
};

// Calls itself for the children, sharing one reader, so the cursor moves through the whole tree in
// stored order. Each call reads at least a header or sets overrun, so a wrong length cannot keep
// it looping.
VersionNode ParseVersionNode(Reader& r) {
  const size_t start = r.at;
  const size_t length = r.Word(), valueLength = r.Word();
  VersionNode node;
  node.type = r.Word();
  node.key = r.Wide();
  r.AlignDword();
  // The value length counts wide characters for text and bytes for binary. A 25-character text
  // stored with its terminator has length 26 and takes 52 bytes.
  const size_t valueBytes = node.type == 1 ? valueLength * 2 : valueLength;
  for (size_t i = 0; i < valueBytes && !r.overrun; ++i) node.value.push_back(uint8_t(r.Take(1)));
  r.AlignDword();
  // The node's length covers its children, so they run until that end is reached. Padding after
  // the last child may carry the cursor past it, which ends the loop just the same.
  while (r.at < start + length && !r.overrun) {
    node.children.push_back(ParseVersionNode(r));
    r.AlignDword();
  }
  return node;
}

std::string TextValue(const VersionNode& n) {
  std::string s;
  // Takes the low byte of each wide character, enough for the ASCII strings expected here, and
  // stops at the terminator or at the end of the value.
  for (size_t i = 0; i + 1 < n.value.size(); i += 2) {
    if (n.value[i] == 0 && n.value[i + 1] == 0) break;
    s += char(n.value[i]);
  }
  return s;
}

TEST(Resources, VersionBlockHasItsFixedPartStringsAndTranslation) {
  const std::vector<uint8_t> bytes = Resource(MAKEINTRESOURCEA(16), 1);
  ASSERT_FALSE(bytes.empty());
  Reader r{bytes, 0};
  const VersionNode root = ParseVersionNode(r);
  ASSERT_FALSE(r.overrun);
  EXPECT_EQ(root.key, "VS_VERSION_INFO");
  // The size has to match before the copy below, which reads a whole VS_FIXEDFILEINFO.
  ASSERT_EQ(root.value.size(), sizeof(VS_FIXEDFILEINFO));
  VS_FIXEDFILEINFO fixed;
  memcpy(&fixed, root.value.data(), sizeof fixed);
  // Versions pack two numbers into a DWORD, the high half first: 0x0003000A is 3.10 and 0x00000067
  // is 0.103.
  const struct {
    DWORD actual, expected;
    const char* field;
  } fields[] = {
      {fixed.dwSignature, 0xFEEF04BD, "signature"},
      {fixed.dwFileVersionMS, 0x0003000A, "file version 3.10"},
      {fixed.dwFileVersionLS, 0x00000067, "file version .0.103"},
      {fixed.dwProductVersionMS, 0x0003000A, "product version 3.10"},
      {fixed.dwProductVersionLS, 0x00000067, "product version .0.103"},
      {fixed.dwFileFlagsMask, 0x3F, "flags mask"},
      {fixed.dwFileFlags, 0, "flags"},
      {fixed.dwFileOS, VOS_NT_WINDOWS32, "target system: 32-bit Windows of the NT family, 64-bit included"},
      {fixed.dwFileType, VFT_APP, "type"},
      {fixed.dwFileSubtype, 0, "subtype"},
      {fixed.dwFileDateMS, 0, "date"},
      {fixed.dwFileDateLS, 0, "date"},
  };
  for (const auto& f : fields) EXPECT_EQ(f.actual, f.expected) << f.field;

  // Asserted because both children are then taken by index, the strings first and the translation
  // second.
  ASSERT_EQ(root.children.size(), 2u);
  const VersionNode& strings = root.children[0];
  EXPECT_EQ(strings.key, "StringFileInfo");
  ASSERT_EQ(strings.children.size(), 1u);
  const VersionNode& table = strings.children[0];
  // Language 0809 followed by code page 04E4, which is 1252. The Translation value below and the
  // path given to VerQueryValueA must name the same pair.
  EXPECT_EQ(table.key, "080904e4");
  // In stored order and compared by position. Entries 3 and 10 are picked out again below as the
  // two version strings, so an entry added ahead of them moves those indexes.
  const std::pair<std::string, std::string> expected[] = {
      {"Comments", ""},
      {"CompanyName", "Vantorix"},
      {"FileDescription", "Quillomarent Screen Saver"},
      {"FileVersion", "3.10.0.103"},
      {"InternalName", "Quillomarent"},
      {"LegalCopyright", "Copyright (C) 2026 Vantorix"},
      {"LegalTrademarks", ""},
      {"OriginalFilename", "Quillomarent.scr"},
      {"PrivateBuild", ""},
      {"ProductName", "Quillomarent"},
      {"ProductVersion", "3.10.0.103"},
      {"SpecialBuild", ""},
  };
  ASSERT_EQ(table.children.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(table.children[i].key, expected[i].first);
    EXPECT_EQ(TextValue(table.children[i]), expected[i].second) << expected[i].first;
  }
  // One version everywhere: the strings say what the fixed part says, which is the
  // build's version.
  char fixedText[32];
  std::snprintf(fixedText, sizeof fixedText, "%lu.%lu.%lu.%lu", fixed.dwFileVersionMS >> 16,
                fixed.dwFileVersionMS & 0xFFFF, fixed.dwFileVersionLS >> 16, fixed.dwFileVersionLS & 0xFFFF);
  EXPECT_EQ(std::string(fixedText), QUILLO_TEST_VERSION);
  EXPECT_EQ(TextValue(table.children[3]), fixedText) << "FileVersion";
  EXPECT_EQ(TextValue(table.children[10]), fixedText) << "ProductVersion";

  const VersionNode& variables = root.children[1];
  EXPECT_EQ(variables.key, "VarFileInfo");
  ASSERT_EQ(variables.children.size(), 1u);
  EXPECT_EQ(variables.children[0].key, "Translation");
  // Two little-endian words: 09 08 is 0x0809 and E4 04 is 0x04E4.
  EXPECT_EQ(variables.children[0].value, (std::vector<uint8_t>{0x09, 0x08, 0xE4, 0x04})) << "0x0809, code page 1252";

  // And as the platform reads it from the file.
  DWORD ignored = 0, size = GetFileVersionInfoSizeA(ModulePath().c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoA(ModulePath().c_str(), 0, size, info.data()));
  char* description = nullptr;
  UINT length = 0;
  // The pointer returned lies inside info, which must stay alive and unresized while it is used.
  ASSERT_TRUE(VerQueryValueA(info.data(), "\\StringFileInfo\\080904e4\\FileDescription",
                             reinterpret_cast<void**>(&description), &length));
  EXPECT_STREQ(description, "Quillomarent Screen Saver");
}

// ---- Application manifest ----

// The Windows versions the manifest declares, Vista to 10 and 11, in order.
const char* const SupportedOs[] = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}",  // Vista
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // 7
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // 8
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // 8.1
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // 10 and 11
};

TEST(Resources, ManifestDeclaresTheSupportedWindowsVersions) {
  const std::vector<uint8_t> bytes = Resource(MAKEINTRESOURCEA(24), 1);
  ASSERT_FALSE(bytes.empty());
  const std::string text(bytes.begin(), bytes.end());
  const size_t section = text.find("<compatibility xmlns=\"urn:schemas-microsoft-com:compatibility.v1\">");
  ASSERT_NE(section, std::string::npos) << text;
  size_t at = section;
  for (const char* id : SupportedOs) {
    // Each search starts where the last one matched, so an id that comes earlier than its place in
    // the list counts as missing.
    at = text.find(std::string("<supportedOS Id=\"") + id + "\"/>", at);
    EXPECT_NE(at, std::string::npos) << id << " missing or out of order";
    // After a miss the search goes back to the start of the section; from npos every later id
    // would be reported missing too.
    if (at == std::string::npos) at = section;
  }

  // As the platform read it for this process, whose manifest is the same file: five
  // operating-system elements. Newer platforms (Wine among them) put a tested version,
  // 8-byte aligned, after each element's GUID and type; older ones do not.
  std::vector<uint8_t> info(1024);
  SIZE_T size = 0;
  ASSERT_TRUE(QueryActCtxW(0, nullptr, nullptr, CompatibilityInformationInActivationContext, info.data(), info.size(),
                           &size))
      << GetLastError();
  DWORD count = 0;
  memcpy(&count, info.data(), sizeof count);
  ASSERT_EQ(count, std::size(SupportedOs));
  // For five elements the newer layout takes 8 + 5 x 32 = 168 bytes and the older one 4 + 5 x 20 =
  // 104, so the size alone tells them apart.
  const bool tested = size == 8 + count * 32;
  ASSERT_TRUE(tested || size == 4 + count * 20) << size << " bytes for " << count << " elements";
  // The 8-byte alignment pads the count from 4 to 8 bytes, and each element from 16 + 4 to 24
  // before its 8-byte version.
  const size_t first = tested ? 8 : 4, stride = tested ? 32 : 20;
  for (DWORD i = 0; i < count; ++i) {
    COMPATIBILITY_CONTEXT_ELEMENT element;
    // The stride comes from the data and not from sizeof, which depends on the headers this was
    // built with. If the structure is the longer one, the last copy still ends well inside the
    // 1024-byte buffer.
    memcpy(&element, info.data() + first + i * stride, sizeof element);
    const GUID& g = element.Id;
    char id[40];
    // Lower-case digits, to match the spelling in SupportedOs, since the comparison is by exact
    // text.
    std::snprintf(id, sizeof id, "{%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}", g.Data1, g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    EXPECT_STREQ(id, SupportedOs[i]) << "element " << i;
    EXPECT_EQ(element.Type, ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS) << "element " << i;
  }
}

}  // namespace
