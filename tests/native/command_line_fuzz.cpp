// libFuzzer target: arbitrary bytes as a whole command line. The input is copied into a
// buffer of exactly its size plus the terminating zero, so AddressSanitizer stops any
// read past the terminator. Every answer is checked against a model written here from
// the rules, by index over a std::string, that shares no code with the program.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "host/command_line.h"

namespace {

// A double-byte code page in miniature: 0x81..0x9f lead a two-byte character whose
// second byte may be any value but zero, as CharNextA steps in such code pages.
const char* NextDoubleByte(const char* at) {
  unsigned char c = static_cast<unsigned char>(*at);
  if (c == 0) return at;
  if (c >= 0x81 && c <= 0x9f && at[1] != 0) return at + 2;
  return at + 1;
}

size_t ModelWidth(const std::string& s, size_t i, bool doubleByte) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  return doubleByte && c >= 0x81 && c <= 0x9f && i + 1 < s.size() ? 2 : 1;
}

// Offset of the tail in the line.
size_t ModelTail(const std::string& s, bool doubleByte) {
  size_t i = 0;
  if (!s.empty() && s[0] == '"') {
    i = 1;
    while (i < s.size() && s[i] != '"') i += ModelWidth(s, i, doubleByte);
    if (i < s.size()) ++i;
  } else if (!s.empty() && static_cast<unsigned char>(s[0]) > 32) {
    while (i < s.size() && static_cast<unsigned char>(s[i]) > 32) i += ModelWidth(s, i, doubleByte);
  }
  while (i < s.size() && static_cast<unsigned char>(s[i]) >= 1 && static_cast<unsigned char>(s[i]) <= 32) ++i;
  return i;
}

uint32_t ModelNumber(const std::string& s) {
  uint64_t value = 0;
  for (size_t i = 0; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
    value = (value * 10 + uint64_t(s[i] - '0')) % 4294967296ull;
  return uint32_t(value);
}

CommandChoice ModelMode(const std::string& tail) {
  size_t i = tail.find_first_not_of(" -/");
  if (i == std::string::npos) return {CommandMode::ConfigNoOwner, 0};
  char letter = tail[i];
  if (letter >= 'a' && letter <= 'z') letter = char(letter - 'a' + 'A');
  std::string rest = tail.substr(i + 1);
  std::string afterSpaces = rest.substr(std::min(rest.size(), rest.find_first_not_of(' ')));
  switch (letter) {
    case 'S': return {CommandMode::FullScreen, 0};
    case 'P':
    case 'L': return {CommandMode::Preview, ModelNumber(afterSpaces)};
    case 'A': return {CommandMode::ChangePassword, ModelNumber(afterSpaces)};
    case 'C': return {CommandMode::Config, rest.size() > 0 && rest[0] == ':' ? ModelNumber(rest.substr(1)) : 0};
    default: return {CommandMode::Invalid, 0};
  }
}

[[noreturn]] void Mismatch(const char* what, const std::string& line, long expected, long actual) {
  std::fprintf(stderr, "%s: expected %ld, actual %ld, line of %zu bytes:", what, expected, actual, line.size());
  for (unsigned char c : line) std::fprintf(stderr, " %02x", c);
  std::fprintf(stderr, "\n");
  std::abort();
}

void CheckMode(const char* text, const std::string& model) {
  CommandChoice got = ChooseMode(text);
  CommandChoice want = ModelMode(model);
  if (got.Mode != want.Mode) Mismatch("mode", model, long(want.Mode), long(got.Mode));
  if (got.Handle != want.Handle) Mismatch("handle", model, long(want.Handle), long(got.Handle));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<char[]> buffer(new char[size + 1]);
  if (size) std::memcpy(buffer.get(), data, size);
  buffer[size] = 0;
  const char* line = buffer.get();
  const std::string model(line);  // up to the first zero, as the program sees it

  const struct {
    CharStepper next;
    bool doubleByte;
  } walks[] = {{NextByte, false}, {NextDoubleByte, true}};
  for (const auto& walk : walks) {
    const char* tail = FindCommandTail(line, walk.next);
    size_t want = ModelTail(model, walk.doubleByte);
    if (tail < line || size_t(tail - line) != want) Mismatch("tail offset", model, long(want), long(tail - line));
  }
  // Every suffix is a tail too: each may be where the separators end.
  for (size_t i = 0; i <= model.size(); ++i) {
    CheckMode(line + i, model.substr(i));
    uint32_t number = ParseWindowHandle(line + i);
    uint32_t want = ModelNumber(model.substr(i));
    if (number != want) Mismatch("window handle", model.substr(i), long(want), long(number));
  }
  return 0;
}
