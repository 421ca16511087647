#include <windows.h>

#include "console_input.h"

namespace cli {

std::optional<std::string> ReadInputLine() {
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  std::string line;
  char c = 0;
  for (;;) {
    DWORD got = 0;
    // Ctrl+C ends a console read with no bytes.
    if (!::ReadFile(input, &c, 1, &got, nullptr) || got == 0) return std::nullopt;
    if (c == '\n') return line;
    if (c != '\r') line += c;
  }
}

std::optional<std::string> ReadInputLineUnechoed() {
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  DWORD saved = 0;
  // Only a console has a mode; the line is still edited and ended by Enter.
  const bool echoOff = ::GetConsoleMode(input, &saved) != 0;
  if (echoOff) ::SetConsoleMode(input, saved & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
  std::optional<std::string> line = ReadInputLine();
  if (echoOff) ::SetConsoleMode(input, saved);
  return line;
}

}  // namespace cli
