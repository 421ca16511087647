// Generated DAT descriptor texts, both versions.
#include <string_view>

#include "release_writer.h"

namespace releasegen {
namespace {

// ASCII-only case-insensitive comparison, so "maxbaud" matches "MaxBaud".
bool SameKey(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The lines come in a fixed order: the version line, ClearUserLogic, CanChangeBaud with MaxBaud on
// the same line (for example "YES 115200"), the target, the build id, then one line per EMF name.
// A key given twice keeps its last value, and any other key fails with an empty text.
std::string Version1Text(const DatPlan& plan, const std::string& eol, std::string& error) {
  std::string clearUserLogic = "NO";
  std::string changeBaud = "NO";
  std::string maxBaud;
  for (const auto& [key, value] : plan.keys) {
    if (SameKey(key, "ClearUserLogic")) {
      clearUserLogic = value;
    } else if (SameKey(key, "CanChangeBaud")) {
      changeBaud = value;
    } else if (SameKey(key, "MaxBaud")) {
      maxBaud = value;
    } else {
      error = "a version-1 DAT file has no line for the key " + key;
      return {};
    }
  }
  std::string text = "VERSION 1" + eol + clearUserLogic + eol;
  text += changeBaud + (maxBaud.empty() ? "" : " " + maxBaud) + eol;
  text += plan.target + eol + plan.buildId + eol;
  for (const std::string& name : plan.emfNames) text += name + eol;
  return text;
}

// Keys are appended as given, after the EMF lines and without checking, and the EMF lines are
// numbered from 1.
std::string Version2Text(const DatPlan& plan, const std::string& eol) {
  std::string text = "VERSION=2" + eol;
  text += "Target=" + plan.target + eol;
  text += "BuildID=" + plan.buildId + eol;
  text += "NumEmfs=" + std::to_string(plan.emfNames.size()) + eol;
  for (size_t i = 0; i < plan.emfNames.size(); ++i) {
    text += "EMF" + std::to_string(i + 1) + "=" + plan.emfNames[i] + eol;
  }
  for (const auto& [key, value] : plan.keys) text += key + "=" + value + eol;
  return text;
}

}  // namespace

// Only the version-1 path sets `error`, so the check after it relies on `error` being empty on
// entry, as WriteRelease leaves it.
std::string BuildDatText(const DatPlan& plan, std::string& error) {
  std::string eol = plan.crlf ? "\r\n" : "\n";
  std::string text;
  if (plan.version == 1) {
    text = Version1Text(plan, eol, error);
    if (!error.empty()) return {};
  } else if (plan.version == 2) {
    text = Version2Text(plan, eol);
  } else {
    // Any other version is written as asked, for tests of its rejection.
    text = "VERSION " + std::to_string(plan.version) + eol;
  }
  // Extra lines follow whatever the chosen version wrote, unsupported versions included.
  for (const std::string& line : plan.extraLines) text += line + eol;
  return text;
}

}  // namespace releasegen
