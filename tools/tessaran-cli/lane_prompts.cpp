#include "lane_prompts.h"

#include <string.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string_view>

#include "engine/secret.h"
#include "firmware/hex_text.h"
#include "json_object.h"

namespace cli {
namespace {

constexpr const char* kYes = "yes";
constexpr const char* kNo = "no";
constexpr const char* kOk = "ok";
constexpr const char* kGoneNote = "The line's run that asked this question has ended: the answer was No.";

const char* AnswerWord(engine::MessageBoxAnswer answer) {
  switch (answer) {
    case engine::MessageBoxAnswer::Yes: return kYes;
    case engine::MessageBoxAnswer::No: return kNo;
    case engine::MessageBoxAnswer::Ok: return kOk;
  }
  return kNo;
}

// The password travels as hex: its bytes exactly, whatever they are.
constexpr const char* kPasswordKey = "passwordHex";
constexpr const char* kNullValue = "null";
constexpr std::string_view kNoteField = ",\"note\":";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// None when the text is not whole hex pairs.
std::optional<std::string> FromHex(const std::string& hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  bytes.reserve(hex.size() / 2);  // growing would leave copies of the password behind
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexValue(hex[i]);
    const int low = HexValue(hex[i + 1]);
    if (high < 0 || low < 0) {
      engine::WipeSecret(bytes);
      return std::nullopt;
    }
    bytes += static_cast<char>(high * 16 + low);
  }
  return bytes;
}

// A parsed answer line, or a discarded value when it is not JSON.
nlohmann::json Parsed(const std::string& line) {
  return nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
}

}  // namespace

std::optional<std::string> LanePrompts::ReadAnswer() {
  std::string line;
  // A password's line grows in place up to this size, leaving no copies of
  // its digits behind in freed memory.
  constexpr std::size_t kAnswerLineCapacity = 4096;
  line.reserve(kAnswerLineCapacity);
  char c = 0;
  for (;;) {
    const ssize_t n = ::read(answersFd_, &c, 1);
    // A signal does not drop the answer: it is still coming.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    if (c == '\n') return line;
    line += c;
  }
}

engine::MessageBoxAnswer LanePrompts::Answer(const engine::MessageBoxRequest& box) {
  lastShown_ = false;
  answerNote_.clear();
  if (box.buttons == engine::MessageBoxButtons::Ok) return engine::MessageBoxAnswer::Ok;
  if (stopped_) return engine::MessageBoxAnswer::No;
  std::fprintf(events_, "%s\n",
               JsonObject()
                   .Add("event", kAskQuestionEvent)
                   .Add("caption", box.caption)
                   .Add("text", box.text)
                   .Add("buttons", "yes/no")
                   .Text()
                   .c_str());
  std::fflush(events_);
  const std::optional<std::string> line = ReadAnswer();
  if (!line) {
    answerNote_ = kGoneNote;
    return engine::MessageBoxAnswer::No;
  }
  const nlohmann::json o = Parsed(*line);
  lastShown_ = o.is_object() && o.value("shown", false);
  answerNote_ = o.is_object() ? TextField(o, "note") : std::string();
  return o.is_object() && TextField(o, "answer") == kYes ? engine::MessageBoxAnswer::Yes
                                                         : engine::MessageBoxAnswer::No;
}

std::optional<std::string> LanePrompts::Password() {
  passwordNote_.clear();
  if (stopped_) return std::nullopt;
  std::fprintf(events_, "%s\n", JsonObject().Add("event", kAskPasswordEvent).Text().c_str());
  std::fflush(events_);
  std::optional<std::string> line = ReadAnswer();
  if (!line) {
    passwordNote_ = kGoneNote;
    return std::nullopt;
  }
  nlohmann::json o = Parsed(*line);
  engine::WipeSecret(*line);
  std::optional<std::string> password;
  if (o.is_object()) {
    if (auto it = o.find(kPasswordKey); it != o.end() && it->is_string()) {
      std::string& hex = it->get_ref<std::string&>();
      password = FromHex(hex);
      engine::WipeSecret(hex);
    }
    passwordNote_ = TextField(o, "note");
  }
  return password;
}

std::string QuestionAnswerLine(engine::MessageBoxAnswer answer, bool shown, const std::string& note) {
  return JsonObject().Add("answer", AnswerWord(answer)).Add("shown", shown).Add("note", note).Text() + "\n";
}

// Written by hand, not through nlohmann-json: the password's digits then
// exist only in `hex` and `line`, each reserved at its full size first (so
// growing leaves no copies behind), and `hex` is wiped here.
std::string PasswordAnswerLine(const std::optional<std::string>& password, const std::string& note) {
  const std::string noteField = JsonString(note);
  constexpr std::size_t kPunctuation = 16;  // braces, quotes, colons, comma, newline
  std::string line;
  line.reserve(std::strlen(kPasswordKey) + std::strlen(kNullValue) + kNoteField.size() + noteField.size() +
               kPunctuation + (password ? 2 * password->size() : 0));
  line += "{\"";
  line += kPasswordKey;
  line += "\":";
  if (password) {
    std::string hex = firmware::HexDigits(*password);
    line += '"';
    line += hex;
    line += '"';
    engine::WipeSecret(hex);
  } else {
    line += kNullValue;
  }
  line += kNoteField;
  line += noteField;
  line += "}\n";
  return line;
}

}  // namespace cli
