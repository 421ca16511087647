// Version-2 DAT files: "key = value" lines with ";" comments.
#include <string_view>

#include "dat_rules.h"
#include "text_rules.h"

namespace firmware {
namespace {

constexpr char kComment = ';';
constexpr char kAssign = '=';
constexpr char kQuote = '"';
constexpr std::string_view kYes = "YES";
constexpr std::string_view kCompletionMsgKey = "CompletionMsg";
constexpr std::string_view kEmfKeyPrefix = "EMF";
constexpr int32_t kDefaultConnectBaud = 19200;

bool IsYes(std::string_view value) { return EqualsIgnoreCase(value, kYes); }

void SetNumber(int32_t& field, std::string_view value) {
  // When ReadDecimal gives nothing, the field keeps its previous value, which is the reset default
  // unless an earlier line set it.
  if (auto number = ReadDecimal(value)) field = *number;
}

// "CompletionMsg": drop one leading quote, then cut before the last quote.
std::string UnquoteMessage(std::string_view value) {
  // For example, "Update complete" in quotes becomes Update complete, Done" becomes Done, and a
  // value with no quote is kept whole.
  if (!value.empty() && value.front() == kQuote) value.remove_prefix(1);
  size_t lastQuote = value.rfind(kQuote);
  if (lastQuote != std::string_view::npos) value = value.substr(0, lastQuote);
  return std::string(value);
}

void ApplyConnectBaud(FirmwareDescriptor& d, std::string_view value) {
  SetNumber(d.ConnectBaud, value);
  // A ConnectBaud of 0 restores the default and leaves ConnectBaudFixed as it was. A value
  // ReadDecimal rejects leaves ConnectBaud unchanged, and if that value is nonzero it still marks
  // the baud as fixed.
  if (d.ConnectBaud != 0) {
    d.ConnectBaudFixed = true;
  } else {
    d.ConnectBaud = kDefaultConnectBaud;
  }
}

// "EMF<n>": stores entry n; ignored while NumEmfs is not positive; a number
// beyond NumEmfs clears NumEmfs.
void ApplyEmfEntry(FirmwareDescriptor& d, std::string_view key, std::string_view value) {
  // The digits after "EMF" give the entry number, so "EMF3" stores index 2. Entries count only
  // after NumEmfs has been read. EMF5 with NumEmfs 4 sets NumEmfs to 0, which makes every later
  // entry ignored. A repeated number replaces the earlier entry.
  auto number = ReadDecimal(key.substr(kEmfKeyPrefix.size()));
  if (!number || *number < 1) return;
  if (d.NumEmfs <= 0) return;
  if (*number > d.NumEmfs) {
    d.NumEmfs = 0;
    return;
  }
  d.EmfFiles[*number - 1] = std::make_unique<EmfFile>(std::string(value));
}

// Pairs a key with the function that applies its value. Keys match ignoring ASCII case, and the
// first match in the table wins.
struct KeyRule {
  std::string_view key;
  void (*apply)(FirmwareDescriptor&, std::string_view);
};

// Keys beginning with EMF are not listed here; they are handled after the table finds no match.
const KeyRule kKeyRules[] = {
    {"ClearUserLogic", [](FirmwareDescriptor& d, std::string_view v) { d.ClearUserLogic = IsYes(v); }},
    {"CanChangeBaud", [](FirmwareDescriptor& d, std::string_view v) { d.CanChangeBaud = IsYes(v); }},
    {"CksumVerTimeout", [](FirmwareDescriptor& d, std::string_view v) { SetNumber(d.CksumVerTimeout, v); }},
    {"FlashEraseTimeout", [](FirmwareDescriptor& d, std::string_view v) { SetNumber(d.FlashEraseTimeout, v); }},
    {"EZOMFTimeout", [](FirmwareDescriptor& d, std::string_view v) { SetNumber(d.EZOMFTimeout, v); }},
    {"ConnectBaud", ApplyConnectBaud},
    {"MaxBaud", [](FirmwareDescriptor& d, std::string_view v) { SetNumber(d.MaxBaud, v); }},
    {"IndirectUpgrade", [](FirmwareDescriptor& d, std::string_view v) { d.IndirectUpgrade = IsYes(v); }},
    {"UseRetControlInfo", [](FirmwareDescriptor& d, std::string_view v) { d.UseRetControlInfo = IsYes(v); }},
    {kCompletionMsgKey, [](FirmwareDescriptor& d, std::string_view v) { d.CompletionMsg = UnquoteMessage(v); }},
    {"MaxRacks", [](FirmwareDescriptor& d, std::string_view v) { SetNumber(d.MaxRacks, v); }},
    {"MaxSlots", [](FirmwareDescriptor& d, std::string_view v) { SetNumber(d.MaxSlots, v); }},
    {"Target", [](FirmwareDescriptor& d, std::string_view v) { d.Target = std::string(v); }},
    {"BuildID", [](FirmwareDescriptor& d, std::string_view v) { d.BuildID = std::string(v); }},
    {"NumEmfs", [](FirmwareDescriptor& d, std::string_view v) { SetNumber(d.NumEmfs, v); }},
};

size_t SkipSpace(std::string_view line, size_t i) {
  while (i < line.size() && IsSpace(line[i])) ++i;
  return i;
}

}  // namespace

void ApplyVersion2Line(FirmwareDescriptor& d, const std::string& text) {
  std::string_view line(text);
  size_t i = SkipSpace(line, 0);
  // Blank lines and lines holding only a comment are skipped.
  if (i >= line.size() || line[i] == kComment) return;

  size_t keyStart = i;
  while (i < line.size() && IsAlnum(line[i])) ++i;
  std::string_view key = line.substr(keyStart, i - keyStart);
  if (i >= line.size() || line[i] == kComment) return;

  i = SkipSpace(line, i);
  if (i >= line.size() || line[i] != kAssign) return;
  i = SkipSpace(line, i + 1);
  if (i >= line.size() || line[i] == kComment) return;

  size_t valueStart = i;
  // The CompletionMsg value runs up to a comment or the end and may contain spaces. Every other
  // value stops at the first space or other character that is neither alphanumeric nor
  // punctuation, so "MaxBaud = 57600 baud" gives 57600.
  if (EqualsIgnoreCase(key, kCompletionMsgKey)) {
    while (i < line.size() && line[i] != kComment) ++i;
  } else {
    while (i < line.size() && line[i] != kComment && (IsAlnum(line[i]) || IsPunct(line[i]))) ++i;
  }
  std::string_view value = line.substr(valueStart, i - valueStart);
  // A value whose first character falls outside the allowed set is empty, and the line is ignored.
  if (value.empty()) return;

  for (const KeyRule& rule : kKeyRules) {
    if (EqualsIgnoreCase(key, rule.key)) {
      rule.apply(d, value);
      return;
    }
  }
  // This is reached only for keys the table does not list.
  if (StartsWithIgnoreCase(key, kEmfKeyPrefix)) ApplyEmfEntry(d, key, value);
}

}  // namespace firmware
