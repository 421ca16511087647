/*
 * Answers the engine's Yes/No and OK boxes and its password requests, for a run on a terminal or
 * unattended. Each call first clears the note it may set, so the note and the shown flag speak
 * only of the last question. A password from a file is given once; typed passwords are asked for
 * again until one fits the target's field or the user cancels.
 */
#include "terminal_prompts.h"

#include <cstdio>
#include <fstream>

#include "console_input.h"
#include "engine/secret.h"
#include "engine/update_engine.h"

namespace cli {

std::optional<std::string> ReadPasswordFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string line;
  // Only the first line counts; an empty file gives an empty string, not none.
  std::getline(in, line);
  if (in.bad()) return std::nullopt;
  // Drops a carriage return, so a file with CR LF line ends gives the same password.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::string PasswordLengthProblem(const std::string& password) {
  // A password of exactly kPasswordFieldLength characters is accepted; one more is refused.
  if (password.size() <= engine::kPasswordFieldLength) return {};
  return "The password is longer than the " + std::to_string(engine::kPasswordFieldLength) +
         " characters that the target takes; it would be cut, so it is not used.";
}

TerminalPrompts::TerminalPrompts(bool assumeYes, bool interactive,
                                 std::optional<std::string> passwordFromFile)
    : assumeYes_(assumeYes), interactive_(interactive), fromFile_(std::move(passwordFromFile)) {}

TerminalPrompts::~TerminalPrompts() {
  if (fromFile_) engine::WipeSecret(*fromFile_);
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
  const std::optional<std::string> line = ReadInputLine();
  // Only y, Y, yes and Yes mean Yes; any other line, an empty one, or no input at all answers No.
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
    // The refused password is wiped before asking again.
    engine::WipeSecret(*typed);
    std::fprintf(stderr, "%s\n", problem.c_str());
  }
}

std::optional<std::string> TerminalPrompts::AskPassword() {
  std::fprintf(stderr, "TARGET IS PASSWORD PROTECTED\nLevel 4 password (empty to cancel): ");
  std::fflush(stderr);
  std::optional<std::string> line = ReadInputLineUnechoed();
  std::fprintf(stderr, "\n");
  if (!line || line->empty()) return std::nullopt;
  return line;
}

}  // namespace cli
