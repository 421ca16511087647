// The command line's answers to the engine's questions: the Yes/No boxes
// about the CPU's state, OK boxes, and the level-4 password.
#pragma once

#include <optional>
#include <string>

#include "engine/message_box.h"
#include "run_prompts.h"

namespace cli {

class TerminalPrompts : public RunPrompts {
 public:
  // `assumeYes`: --yes. `interactive`: standard input is a terminal.
  // `passwordFromFile`: the password read from --password-file, if any.
  TerminalPrompts(bool assumeYes, bool interactive, std::optional<std::string> passwordFromFile);
  ~TerminalPrompts() override;

  // Yes/No: Yes with --yes, else asked on the terminal, else No (an
  // unattended run never changes a CPU's state by surprise). OK boxes: OK.
  engine::MessageBoxAnswer Answer(const engine::MessageBoxRequest& box) override;
  // The password for one press of Continue; none to cancel. A password from
  // a file is offered once: if the target refuses it, the dialog cancels.
  std::optional<std::string> Password() override;

 private:
  // One prompt without echo; none for an empty line or no input.
  std::optional<std::string> AskPassword();

  bool assumeYes_;
  bool interactive_;
  std::optional<std::string> fromFile_;
  bool fileUsed_ = false;
};

// Reads the first line of `path` (without its line end). None if unreadable.
std::optional<std::string> ReadPasswordFile(const std::string& path);

// A warning when other users may read the password file (any group or
// other permission), as ssh warns about key files; else empty.
std::string PasswordFileAccessWarning(const std::string& path);

// Why a password cannot be used as it stands (longer than the target's
// password field, where it would be cut), or empty.
std::string PasswordLengthProblem(const std::string& password);

}  // namespace cli
