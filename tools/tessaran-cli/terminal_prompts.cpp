#include "terminal_prompts.h"

#include <string.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "engine/update_engine.h"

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

std::string PasswordFileAccessWarning(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || (info.st_mode & (S_IRWXG | S_IRWXO)) == 0) return {};
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
  return "Warning: the password file " + path + " can be read by other users (mode " + mode +
         "); make it private with: chmod 600 " + path;
}

std::string PasswordLengthProblem(const std::string& password) {
  if (password.size() <= engine::kPasswordFieldLength) return {};
  return "The password is longer than the " + std::to_string(engine::kPasswordFieldLength) +
         " characters that the target takes; it would be cut, so it is not used.";
}

TerminalPrompts::TerminalPrompts(bool assumeYes, bool interactive,
                                 std::optional<std::string> passwordFromFile)
    : assumeYes_(assumeYes), interactive_(interactive), fromFile_(std::move(passwordFromFile)) {}

TerminalPrompts::~TerminalPrompts() {
  if (fromFile_) ::explicit_bzero(fromFile_->data(), fromFile_->size());
}

engine::MessageBoxAnswer TerminalPrompts::Answer(const engine::MessageBoxRequest& box) {
  lastShown_ = false;
  answerNote_.clear();
  if (box.buttons == engine::MessageBoxButtons::Ok) return engine::MessageBoxAnswer::Ok;
  if (stopped_) return engine::MessageBoxAnswer::No;
  if (assumeYes_) return engine::MessageBoxAnswer::Yes;
  if (!interactive_) {
    answerNote_ = "No terminal to ask on, so the answer was No: answer with --yes, or run on a terminal.";
    return engine::MessageBoxAnswer::No;
  }
  lastShown_ = true;
  std::fprintf(stderr, "[%s]\n%s\nAnswer yes or no [y/N]: ", box.caption.c_str(), box.text.c_str());
  std::fflush(stderr);
  const std::optional<std::string> line = ReadLine();
  return line && (*line == "y" || *line == "Y" || *line == "yes" || *line == "Yes")
             ? engine::MessageBoxAnswer::Yes
             : engine::MessageBoxAnswer::No;
}

std::optional<std::string> TerminalPrompts::Password() {
  passwordNote_.clear();
  if (stopped_) return std::nullopt;
  if (fromFile_) {
    if (fileUsed_) {
      passwordNote_ = "The target refused the password from the password file.";
      return std::nullopt;
    }
    fileUsed_ = true;
    return *fromFile_;
  }
  if (!interactive_) {
    passwordNote_ = "The target asks for its level 4 password: give it with --password-file FILE.";
    return std::nullopt;
  }
  for (;;) {
    std::optional<std::string> typed = AskPassword();
    if (!typed) return std::nullopt;
    const std::string problem = PasswordLengthProblem(*typed);
    if (problem.empty()) return typed;
    ::explicit_bzero(typed->data(), typed->size());
    std::fprintf(stderr, "%s\n", problem.c_str());
  }
}

std::optional<std::string> TerminalPrompts::AskPassword() {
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
