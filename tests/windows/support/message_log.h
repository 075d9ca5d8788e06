// Window-message conformance helpers: a thread-safe log of (message, wParam) pairs
// and a comparison that prints the expected sequence beside the actual one.
#pragma once
#include <windows.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

struct LoggedMessage {
  UINT message;
  WPARAM wParam;
  bool operator==(const LoggedMessage& o) const { return message == o.message && wParam == o.wParam; }
};
using MessageSequence = std::vector<LoggedMessage>;

inline const char* MessageName(UINT m) {
  switch (m) {
#define NAME(x) case x: return #x;
    NAME(WM_CREATE) NAME(WM_DESTROY) NAME(WM_CLOSE) NAME(WM_PAINT) NAME(WM_SETTEXT) NAME(WM_KEYDOWN)
    NAME(WM_KEYUP) NAME(WM_SYSKEYDOWN) NAME(WM_SYSKEYUP) NAME(WM_MOUSEMOVE) NAME(WM_LBUTTONDOWN)
    NAME(WM_LBUTTONUP) NAME(WM_LBUTTONDBLCLK) NAME(WM_RBUTTONDOWN) NAME(WM_RBUTTONUP) NAME(WM_MBUTTONDOWN)
    NAME(WM_MOUSEWHEEL) NAME(WM_ACTIVATEAPP) NAME(WM_POWER) NAME(WM_POWERBROADCAST) NAME(WM_SYSCOMMAND)
    NAME(WM_HELP) NAME(WM_CONTEXTMENU) NAME(WM_TIMER) NAME(WM_APP) NAME(WM_ERASEBKGND) NAME(WM_SHOWWINDOW)
#undef NAME
    default: return nullptr;
  }
}

inline std::string Describe(const MessageSequence& s) {
  std::string out;
  for (const LoggedMessage& m : s) {
    char text[64];
    const char* name = MessageName(m.message);
    if (name != nullptr) std::snprintf(text, sizeof text, "%s(%#llx) ", name, (unsigned long long)m.wParam);
    else std::snprintf(text, sizeof text, "%#x(%#llx) ", m.message, (unsigned long long)m.wParam);
    out += text;
  }
  return out.empty() ? "(nothing)" : out;
}

// "" when equal; else both sequences, one per line, for the failure message.
inline std::string CompareSequences(const MessageSequence& expected, const MessageSequence& actual) {
  if (expected == actual) return "";
  return "\n  expected: " + Describe(expected) + "\n  actual:   " + Describe(actual);
}

class MessageLog {
 public:
  void Add(UINT message, WPARAM wParam) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Wine may add real pointer motion of its own to a synthetic move: one entry for a run.
    if (message == WM_MOUSEMOVE && !log_.empty() && log_.back().message == WM_MOUSEMOVE) return;
    log_.push_back({message, wParam});
  }
  MessageSequence Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    MessageSequence out;
    out.swap(log_);
    return out;
  }

 private:
  std::mutex mutex_;
  MessageSequence log_;
};
