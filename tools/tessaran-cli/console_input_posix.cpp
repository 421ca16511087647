/*
 * POSIX console line readers: bytes are read one at a time from standard input, and the unechoed
 * read clears ECHO around the read only when the terminal's settings can be fetched.
 */
#include <termios.h>
#include <unistd.h>

#include "console_input.h"

namespace cli {

std::optional<std::string> ReadInputLine() {
  std::string line;
  char c = 0;
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n <= 0) return std::nullopt;
    if (c == '\n') return line;
    // A CR is dropped wherever it appears in the line, not only before the LF.
    if (c != '\r') line += c;
  }
}

std::optional<std::string> ReadInputLineUnechoed() {
  termios saved{};
  const bool echoOff = ::tcgetattr(STDIN_FILENO, &saved) == 0;
  if (echoOff) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }
  std::optional<std::string> line = ReadInputLine();
  if (echoOff) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return line;
}

}  // namespace cli
