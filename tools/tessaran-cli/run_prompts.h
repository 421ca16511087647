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
  // Whether the last Answer() showed the question on a terminal itself (the
  // run's view then need not show it again).
  virtual bool LastQuestionShown() const = 0;
  // Why the last Answer() was No without asking anyone; else empty.
  virtual const std::string& AnswerNote() const = 0;
  // The password for one press of Continue; none to cancel.
  virtual std::optional<std::string> Password() = 0;
  // Why the last Password() gave none, for the user.
  virtual const std::string& PasswordNote() const = 0;
  // No one is left to answer: every Yes/No is No, the password cancelled.
  virtual void StopAsking() = 0;
};

}  // namespace cli
