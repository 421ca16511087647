/*
 * Parses the values of the module and fault scenario keys. The value is split into words, and each
 * fault helper reads from a shared word index, advancing it as words are consumed: target first,
 * then kind and its arguments, then modifiers, then a check of which kinds suit which targets. A
 * module or fault is appended only after all of its words pass, so a failed line leaves the
 * Scenario unchanged and leaves a message in `error`.
 */
#include "scenario_lines.h"

#include <vector>

#include "request_names.h"
#include "target_status.h"
#include "text_fields.h"

namespace zvpsim {

namespace {

using Words = std::vector<std::string_view>;

// Upper bounds for ranges that the parsers check word by word.
constexpr int kMaxRack = 15;
constexpr int kMaxSlot = 31;
constexpr std::size_t kMaxModuleType = 63;
constexpr int64_t kMaxCount = 1000000;
constexpr int64_t kMaxDelayMs = 600000;
constexpr int64_t kMaxNoise = 4096;

// Lets each parser report and fail in one return statement.
bool Fail(std::string& error, std::string message) {
  error = std::move(message);
  return false;
}

// Reads the fault's target from the front of `w`; advances `i`.
bool ParseTarget(const Words& w, std::size_t& i, Fault& f, std::string& error) {
  if (i >= w.size()) return Fail(error, "expected what the fault hits");
  std::string_view word = w[i++];
  if (text::EqualsIgnoreCase(word, "any")) {
    f.anyRequest = true;
    return true;
  }
  if (text::EqualsIgnoreCase(word, "record")) {
    // The record number is its own word, so "record 3 nak" sets the request to StoreRecord with
    // record 3.
    auto n = i < w.size() ? text::Number(w[i], 1, kMaxCount) : std::nullopt;
    if (!n) return Fail(error, "record: expected a record number from 1");
    ++i;
    f.request = Request::kStoreRecord;
    f.record = static_cast<int>(*n);
    return true;
  }
  // Any other word is taken as a request name, case ignored, so "attach" and "Attach" both name
  // Request::kAttach.
  auto request = RequestByName(word);
  if (!request) return Fail(error, "unknown request '" + std::string(word) + "'");
  f.request = *request;
  return true;
}

// Consumes the word only when it is a number in range, so optional arguments can be followed
// directly by modifiers. For "busy 2 first 3", the minor lookup sees "first", returns nullopt
// without advancing, and the modifiers then read "first 3".
std::optional<int64_t> Arg(const Words& w, std::size_t& i, int64_t min, int64_t max) {
  if (i >= w.size()) return std::nullopt;
  auto n = text::Number(w[i], min, max);
  if (n) ++i;
  return n;
}

// Reads the kind and its arguments; advances `i`.
bool ParseKind(const Words& w, std::size_t& i, Fault& f, std::string& error) {
  if (i >= w.size()) return Fail(error, "expected a fault kind");
  std::string_view kind = w[i++];
  auto is = [&](const char* name) { return text::EqualsIgnoreCase(kind, name); };
  if (is("silence")) {
    f.kind = FaultKind::kSilence;
  } else if (is("nak")) {
    f.kind = FaultKind::kNakFrame;
  } else if (is("nak_chunk")) {
    f.kind = FaultKind::kNakChunk;
    auto n = Arg(w, i, 1, kMaxCount);
    if (!n) return Fail(error, "nak_chunk: expected a chunk number from 1");
    f.chunk = static_cast<int>(*n);
  } else if (is("no_reply")) {
    f.kind = FaultKind::kNoReply;
  } else if (is("bad_check")) {
    f.kind = FaultKind::kBadCheck;
  } else if (is("lower_case_check")) {
    f.kind = FaultKind::kLowerCaseCheck;
  } else if (is("noise")) {
    f.kind = FaultKind::kNoise;
    auto n = Arg(w, i, 1, kMaxNoise);
    if (!n) return Fail(error, "noise: expected a byte count from 1 to 4096");
    f.noiseBytes = static_cast<int>(*n);
  } else if (is("busy")) {
    f.kind = FaultKind::kBusy;
    auto n = Arg(w, i, 1, kMaxCount);
    if (!n) return Fail(error, "busy: expected how many times");
    f.times = static_cast<int>(*n);
    f.minor = kBusyMinorDefault;
    // An out-of-range minor such as 300 is not consumed; it then fails in ParseModifiers as an
    // unexpected word.
    if (auto minor = Arg(w, i, 0, 255)) f.minor = static_cast<uint8_t>(*minor);
  } else if (is("error")) {
    f.kind = FaultKind::kErrorReply;
    auto major = Arg(w, i, 0, 255);
    // The minor is only looked for after a major was found.
    auto minor = major ? Arg(w, i, 0, 255) : std::nullopt;
    if (!major || !minor) return Fail(error, "error: expected a major and a minor status");
    f.major = static_cast<uint8_t>(*major);
    f.minor = static_cast<uint8_t>(*minor);
  } else if (is("reject")) {
    f.kind = FaultKind::kReject;
  } else if (is("delay")) {
    f.kind = FaultKind::kDelay;
    // Unlike the counts, a delay may be zero.
    auto n = Arg(w, i, 0, kMaxDelayMs);
    if (!n) return Fail(error, "delay: expected milliseconds");
    f.delayMs = static_cast<int>(*n);
  } else if (is("hangup")) {
    f.kind = FaultKind::kHangUp;
  } else {
    return Fail(error, "unknown fault kind '" + std::string(kind) + "'");
  }
  return true;
}

bool ParseModifiers(const Words& w, std::size_t& i, Fault& f, std::string& error) {
  // Modifiers may come in any order. A repeated one overwrites the earlier value, and "times" also
  // overwrites the count given to busy.
  while (i < w.size()) {
    std::string_view word = w[i++];
    if (text::EqualsIgnoreCase(word, "first")) {
      auto n = Arg(w, i, 1, kMaxCount);
      if (!n) return Fail(error, "first: expected an occurrence from 1");
      f.first = static_cast<int>(*n);
    } else if (text::EqualsIgnoreCase(word, "times")) {
      if (i < w.size() && text::EqualsIgnoreCase(w[i], "all")) {
        ++i;
        // "all" is stored as times 0.
        f.times = 0;
        continue;
      }
      auto n = Arg(w, i, 1, kMaxCount);
      if (!n) return Fail(error, "times: expected a count from 1, or all");
      f.times = static_cast<int>(*n);
    } else {
      return Fail(error, "unexpected '" + std::string(word) + "'");
    }
  }
  return true;
}

// Which kinds make sense where: the attach reply has check digits but no
// chunks, statuses or rejected bit.
bool CheckCombination(const Fault& f, std::string& error) {
  // Only a fault naming attach explicitly counts as attach, so "any" passes every kind here except
  // lower_case_check.
  const bool attach = !f.anyRequest && f.request == Request::kAttach;
  switch (f.kind) {
    case FaultKind::kLowerCaseCheck:
      if (!attach) return Fail(error, "lower_case_check applies to attach only");
      break;
    case FaultKind::kNakChunk:
    case FaultKind::kNoReply:
    case FaultKind::kBusy:
    case FaultKind::kErrorReply:
    case FaultKind::kReject:
      if (attach) return Fail(error, "this fault does not apply to attach");
      break;
    default:
      break;
  }
  return true;
}

}  // namespace

// The helpers run in order and stop at the first failure, leaving `s.faults` untouched.
bool ParseFaultLine(std::string_view value, Scenario& s, std::string& error) {
  Words w = text::Words(value);
  Fault f;
  std::size_t i = 0;
  if (!ParseTarget(w, i, f, error) || !ParseKind(w, i, f, error) ||
      !ParseModifiers(w, i, f, error) || !CheckCombination(f, error)) {
    return false;
  }
  s.faults.push_back(f);
  return true;
}

bool ParseModuleLine(std::string_view value, Scenario& s, std::string& error) {
  Words w = text::Words(value);
  if (w.size() < 3) return Fail(error, "expected rack, slot and target type");
  auto rack = text::Number(w[0], 0, kMaxRack);
  auto slot = text::Number(w[1], 0, kMaxSlot);
  if (!rack) return Fail(error, "rack: expected 0 to 15");
  if (!slot) return Fail(error, "slot: expected 0 to 31");
  // The limit counts bytes of the word.
  if (w[2].size() > kMaxModuleType) return Fail(error, "target type longer than 63");
  Module m;
  m.rack = static_cast<uint8_t>(*rack);
  m.slot = static_cast<uint8_t>(*slot);
  m.targetType = std::string(w[2]);
  std::size_t i = 3;
  if (i < w.size()) {
    // A fourth word must be "boot", and at least one status must follow it.
    if (!text::EqualsIgnoreCase(w[i], "boot") || i + 1 == w.size()) {
      return Fail(error, "expected boot and the boot statuses");
    }
    // The listed statuses replace whatever the Module starts with.
    m.bootStatuses.clear();
    for (++i; i < w.size(); ++i) {
      auto status = text::Number(w[i], 0, 255);
      if (!status) return Fail(error, "boot status: expected 0 to 255");
      m.bootStatuses.push_back(static_cast<uint8_t>(*status));
    }
  }
  // Only modules already in the scenario are compared, so a later duplicate line fails and the
  // earlier module stays.
  for (const Module& other : s.modules) {
    if (other.rack == m.rack && other.slot == m.slot) {
      return Fail(error, "two modules in the same rack and slot");
    }
  }
  s.modules.push_back(std::move(m));
  return true;
}

}  // namespace zvpsim
