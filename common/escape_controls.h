// Text from outside the program (a flag's value, an environment variable, a path) as
// every message shows it: on one line, so that a name can neither break a log line nor
// forge one.
#pragma once
#include <string>

// `text` with every control character (below 0x20, and 0x7f) written as \xNN; other
// bytes, UTF-8 included, as they are.
std::string EscapeControls(const std::string& text);
