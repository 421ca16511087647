// The questions of one target of a whole line's run, asked of the process
// that started this one: each question goes out as a JSON event on standard
// output, and the answer comes back as one JSON line on standard input. That
// process asks its terminal one question at a time for all its targets, or
// answers from --yes and the password file, which never appears on a
// command line or in an environment.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "run_prompts.h"

namespace cli {

// The events and answers of the exchange, for both sides.
inline constexpr const char* kAskQuestionEvent = "ask-question";
inline constexpr const char* kAskPasswordEvent = "ask-password";

class LanePrompts : public RunPrompts {
 public:
  // `events`: where questions go; `answersFd`: where answers come from.
  LanePrompts(FILE* events, int answersFd) : events_(events), answersFd_(answersFd) {}
  engine::MessageBoxAnswer Answer(const engine::MessageBoxRequest& box) override;
  std::optional<std::string> Password() override;

 private:
  // The next answer line; none when the other side is gone.
  std::optional<std::string> ReadAnswer();

  FILE* events_;
  int answersFd_;
};

// The answer lines as the starting process writes them.
std::string QuestionAnswerLine(engine::MessageBoxAnswer answer, bool shown, const std::string& note);
// `password` none: cancel, with `note` saying why.
std::string PasswordAnswerLine(const std::optional<std::string>& password, const std::string& note);

}  // namespace cli
