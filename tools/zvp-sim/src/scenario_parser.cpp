// Scenario text: "key = value" lines, and the same settings one at a time.
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "line_codes.h"
#include "scenario_lines.h"
#include "text_fields.h"
#include "zvpsim/scenario.h"

namespace zvpsim {

namespace {

constexpr std::size_t kMaxIdBytes = 8;
constexpr std::size_t kMaxTextSetting = 63;
constexpr std::size_t kMaxPassword = 7;
constexpr int kMaxLevel = 4;
constexpr int64_t kMaxMs = 600000;
// SetReplyChunk stores the value as uint16_t, which this limit fits.
constexpr int64_t kMaxChunkText = 65527;  // largest text a chunk's length field can announce

using Setter = std::function<bool(std::string_view value, Scenario& s, std::string& error)>;

// Sets the message and returns false, so each setter can fail in one statement.
bool Fail(std::string& error, std::string message) {
  error = std::move(message);
  return false;
}

// A whole-number setting stored into an int field.
Setter IntSetting(int Scenario::*field, int64_t min, int64_t max) {
  // The lambda captures the field pointer and bounds by value, and builds its message from them,
  // e.g. "expected a number from 0 to 600000".
  return [=](std::string_view v, Scenario& s, std::string& error) {
    auto n = text::Number(v, min, max);
    if (!n) {
      return Fail(error, "expected a number from " + std::to_string(min) + " to " +
                             std::to_string(max));
    }
    s.*field = static_cast<int>(*n);
    return true;
  };
}

Setter SwitchSetting(bool Scenario::*field) {
  return [=](std::string_view v, Scenario& s, std::string& error) {
    // The value is already trimmed by ApplySetting, so Switch sees just the word.
    auto b = text::Switch(v);
    if (!b) return Fail(error, "expected yes or no");
    s.*field = *b;
    return true;
  };
}

Setter TextSetting(std::string Scenario::*field, std::size_t maxSize) {
  return [=](std::string_view v, Scenario& s, std::string& error) {
    // The length is checked in bytes of the trimmed value.
    if (v.size() > maxSize) return Fail(error, "longer than " + std::to_string(maxSize));
    s.*field = std::string(v);
    return true;
  };
}

bool SetBaud(std::string_view v, Scenario& s, std::string& error) {
  // Parsing up to UINT32_MAX first keeps the cast lossless; IsSupportedBaud then decides which
  // rates are accepted.
  auto n = text::Number(v, 0, UINT32_MAX);
  if (!n || !IsSupportedBaud(static_cast<uint32_t>(*n))) {
    return Fail(error, "expected a rate from 300 to 115200 of the baud table");
  }
  s.line.baud = static_cast<uint32_t>(*n);
  return true;
}

bool SetParity(std::string_view v, Scenario& s, std::string& error) {
  // The accepted words are ParityName's spellings, with letter case ignored.
  for (Parity p : {Parity::kNone, Parity::kOdd, Parity::kEven, Parity::kMark, Parity::kSpace}) {
    if (text::EqualsIgnoreCase(v, ParityName(p))) {
      s.line.parity = p;
      return true;
    }
  }
  return Fail(error, "expected none, odd, even, mark or space");
}

bool SetStopBits(std::string_view v, Scenario& s, std::string& error) {
  auto n = text::Number(v, 1, 2);
  if (!n) return Fail(error, "expected 1 or 2");
  s.line.stopBits = static_cast<uint8_t>(*n);
  return true;
}

bool SetCpuState(std::string_view v, Scenario& s, std::string& error) {
  auto n = text::Number(v, 0, 15);
  if (!n) return Fail(error, "expected a state code from 0 to 15");
  s.cpuState = static_cast<uint8_t>(*n);
  return true;
}

bool SetCpuType(std::string_view v, Scenario& s, std::string& error) {
  auto words = text::Words(v);
  std::optional<int64_t> major, minor;
  // Anything other than exactly two words fails, including one word.
  if (words.size() == 2) {
    major = text::Number(words[0], 0, 255);
    minor = text::Number(words[1], 0, 255);
  }
  if (!major || !minor) return Fail(error, "expected two bytes, major and minor");
  s.cpuTypeMajor = static_cast<uint8_t>(*major);
  s.cpuTypeMinor = static_cast<uint8_t>(*minor);
  return true;
}

bool SetPassword(std::string_view v, Scenario& s, std::string& error) {
  auto words = text::Words(v);
  std::optional<int64_t> level;
  // With one word the password is empty: "password = 3" clears level 3's password. The level
  // number indexes `passwords` directly.
  if (words.size() == 1 || words.size() == 2) level = text::Number(words[0], 1, kMaxLevel);
  if (!level) return Fail(error, "expected a level from 1 to 4 and a password");
  std::string_view password = words.size() == 2 ? words[1] : std::string_view();
  if (password.size() > kMaxPassword) return Fail(error, "a password has at most 7 characters");
  s.passwords[static_cast<std::size_t>(*level)] = std::string(password);
  return true;
}

bool SetTargetTypeForm(std::string_view v, Scenario& s, std::string& error) {
  if (text::EqualsIgnoreCase(v, "text")) {
    s.targetTypeForm = TargetTypeForm::kText;
  } else if (text::EqualsIgnoreCase(v, "mailbox")) {
    s.targetTypeForm = TargetTypeForm::kMailbox;
  } else if (text::EqualsIgnoreCase(v, "error")) {
    s.targetTypeForm = TargetTypeForm::kErrorReply;
  } else {
    return Fail(error, "expected text, mailbox or error");
  }
  return true;
}

bool SetVerify(std::string_view v, Scenario& s, std::string& error) {
  if (text::EqualsIgnoreCase(v, "pass")) {
    s.verifyPasses = true;
  } else if (text::EqualsIgnoreCase(v, "fail")) {
    s.verifyPasses = false;
  } else {
    return Fail(error, "expected pass or fail");
  }
  return true;
}

bool SetReplyChunk(std::string_view v, Scenario& s, std::string& error) {
  auto n = text::Number(v, 1, kMaxChunkText);
  if (!n) return Fail(error, "expected a number from 1 to 65527");
  s.replyChunk = static_cast<uint16_t>(*n);
  return true;
}

// Built once, on the first call. std::less<> lets find take a string_view without making a string.
// The module and fault setters append, so repeated lines add up; for every other key the last line
// wins.
const std::map<std::string, Setter, std::less<>>& Setters() {
  static const std::map<std::string, Setter, std::less<>> setters = {
      {"baud", SetBaud},
      {"parity", SetParity},
      {"stop_bits", SetStopBits},
      {"id", TextSetting(&Scenario::id, kMaxIdBytes)},
      {"cpu_state", SetCpuState},
      {"cpu_type", SetCpuType},
      {"program", TextSetting(&Scenario::programName, kMaxTextSetting)},
      {"password", SetPassword},
      {"plc_faults", IntSetting(&Scenario::plcFaults, 0, 65535)},
      {"io_faults", IntSetting(&Scenario::ioFaults, 0, 65535)},
      {"target_type", TextSetting(&Scenario::targetType, kMaxTextSetting)},
      {"target_type_form", SetTargetTypeForm},
      {"boot_mode", SwitchSetting(&Scenario::startInBootMode)},
      {"module", ParseModuleLine},
      {"erase_ms", IntSetting(&Scenario::eraseMs, 0, kMaxMs)},
      {"verify_ms", IntSetting(&Scenario::verifyMs, 0, kMaxMs)},
      {"clear_logic_ms", IntSetting(&Scenario::clearLogicMs, 0, kMaxMs)},
      {"reply_delay_ms", IntSetting(&Scenario::replyDelayMs, 0, kMaxMs)},
      {"verify", SetVerify},
      {"reply_chunk", SetReplyChunk},
      {"byte_timeout_ms", IntSetting(&Scenario::byteTimeoutMs, 1, kMaxMs)},
      {"peer_timeout_ms", IntSetting(&Scenario::peerTimeoutMs, 1, kMaxMs)},
      {"pacing", SwitchSetting(&Scenario::pacing)},
      {"trace", TextSetting(&Scenario::traceFile, 4096)},
      {"fault", ParseFaultLine},
  };
  return setters;
}

}  // namespace

// Also supplies the words SetParity accepts. The final return covers values outside the enum.
const char* ParityName(Parity parity) {
  switch (parity) {
    case Parity::kNone: return "none";
    case Parity::kOdd: return "odd";
    case Parity::kEven: return "even";
    case Parity::kMark: return "mark";
    case Parity::kSpace: return "space";
  }
  return "none";
}

// Key and value are trimmed before lookup, and the key is matched case-sensitively. Errors are
// prefixed with the key, e.g. "parity: expected none, odd, even, mark or space".
bool ApplySetting(std::string_view key, std::string_view value, Scenario& out,
                  std::string& error) {
  key = text::Trim(key);
  auto it = Setters().find(key);
  if (it == Setters().end()) return Fail(error, "unknown key '" + std::string(key) + "'");
  std::string why;
  if (!it->second(text::Trim(value), out, why)) return Fail(error, std::string(key) + ": " + why);
  return true;
}

bool ParseScenario(std::string_view textIn, Scenario& out, std::string& error) {
  int lineNumber = 0;
  while (!textIn.empty()) {
    ++lineNumber;
    std::size_t end = textIn.find('\n');
    std::string_view line = textIn.substr(0, end);
    // A last line without a newline takes the rest of the text.
    textIn.remove_prefix(end == std::string_view::npos ? textIn.size() : end + 1);
    // A '#' cuts the line wherever it appears, even inside a value, so no value can contain one.
    if (std::size_t hash = line.find('#'); hash != std::string_view::npos) {
      line = line.substr(0, hash);
    }
    line = text::Trim(line);
    if (line.empty()) continue;
    // Only the first '=' splits the line; any later '=' stays in the value.
    std::size_t eq = line.find('=');
    std::string why;
    if (eq == std::string_view::npos) {
      why = "expected key = value";
    } else if (ApplySetting(line.substr(0, eq), line.substr(eq + 1), out, why)) {
      continue;
    }
    error = "line " + std::to_string(lineNumber) + ": " + why;
    return false;
  }
  return true;
}

bool LoadScenarioFile(const std::string& path, Scenario& out, std::string& error) {
  // The file is read whole in binary mode and parsed as one text; on a parse error the path is put
  // in front of the message.
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(error, "cannot read " + path);
  std::ostringstream content;
  content << in.rdbuf();
  if (!ParseScenario(content.str(), out, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

}  // namespace zvpsim
