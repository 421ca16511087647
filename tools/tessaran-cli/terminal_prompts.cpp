#include "terminal_prompts.h"

#include <string.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace cli {
namespace {

// A line from standard input; none at its end or when a signal interrupts.
std::optional<std::string> ReadLine() {
  std::string line;
  char c = 0;
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n <= 0) return std::nullopt;
    if (c == '\n') return line;
    if (c != '\r') line += c;
  }
}

}  // namespace

std::optional<std::string> ReadPasswordFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string line;
  std::getline(in, line);
  if (in.bad()) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

TerminalPrompts::TerminalPrompts(bool assumeYes, bool interactive,
                                 std::optional<std::string> passwordFromFile)
    : assumeYes_(assumeYes), interactive_(interactive), fromFile_(std::move(passwordFromFile)) {}

TerminalPrompts::~TerminalPrompts() {
  if (fromFile_) ::explicit_bzero(fromFile_->data(), fromFile_->size());
}

engine::MessageBoxAnswer TerminalPrompts::Answer(const engine::MessageBoxRequest& box) {
  if (box.buttons == engine::MessageBoxButtons::Ok) return engine::MessageBoxAnswer::Ok;
  if (assumeYes_) return engine::MessageBoxAnswer::Yes;
  if (!interactive_) return engine::MessageBoxAnswer::No;
  std::fprintf(stderr, "[%s]\n%s\nAnswer yes or no [y/N]: ", box.caption.c_str(), box.text.c_str());
  std::fflush(stderr);
  const std::optional<std::string> line = ReadLine();
  return line && (*line == "y" || *line == "Y" || *line == "yes" || *line == "Yes")
             ? engine::MessageBoxAnswer::Yes
             : engine::MessageBoxAnswer::No;
}

std::optional<std::string> TerminalPrompts::Password() {
  passwordNote_.clear();
  if (fromFile_) {
    if (fileUsed_) {
      passwordNote_ = "The password from the password file was refused.";
      return std::nullopt;
    }
    fileUsed_ = true;
    return *fromFile_;
  }
  if (!interactive_) {
    passwordNote_ = "The target asks for its level 4 password: give it with --password-file FILE.";
    return std::nullopt;
  }
  std::fprintf(stderr, "TARGET IS PASSWORD PROTECTED\nLevel 4 password (empty to cancel): ");
  std::fflush(stderr);
  termios saved{};
  const bool echoOff = ::tcgetattr(STDIN_FILENO, &saved) == 0;
  if (echoOff) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }
  std::optional<std::string> line = ReadLine();
  if (echoOff) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  std::fprintf(stderr, "\n");
  if (!line || line->empty()) return std::nullopt;
  return line;
}

}  // namespace cli
