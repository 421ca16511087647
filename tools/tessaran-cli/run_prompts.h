// Who answers the engine's questions during one update: the terminal of
// this process, or (for a target of a whole line) the process that started
// this one, which asks its own terminal one question at a time.
#pragma once

#include <optional>
#include <string>

#include "engine/message_box.h"

namespace cli {

class RunPrompts {
 public:
  virtual ~RunPrompts() = default;
  // The answer to a message box (OK boxes: OK).
  virtual engine::MessageBoxAnswer Answer(const engine::MessageBoxRequest& box) = 0;
  // The password for one press of Continue; none to cancel.
  virtual std::optional<std::string> Password() = 0;

  // Whether the last Answer() showed the question on a terminal itself (the
  // run's view then need not show it again).
  bool LastQuestionShown() const { return lastShown_; }
  // Why the last Answer() was No without asking anyone, for the user; empty
  // when it was asked, answered by --yes, or the run is stopping.
  const std::string& AnswerNote() const { return answerNote_; }
  // Why the last Password() gave none, for the user.
  const std::string& PasswordNote() const { return passwordNote_; }
  // No one is left to answer (the run is aborting, or the terminal is gone):
  // from now on every Yes/No is No and the password dialog is cancelled.
  void StopAsking() { stopped_ = true; }

 protected:
  // What Answer() and Password() leave for the accessors above.
  bool stopped_ = false;
  bool lastShown_ = false;
  std::string answerNote_;
  std::string passwordNote_;
};

}  // namespace cli
