/*
 * Turns the release generator's command line into a ReleasePlan. Grammar declares every entry of
 * kValueOptions with CLI11 as an option that keeps all the texts given to it, plus the --no-dat,
 * --crlf and --version flags. Unknown words are left over rather than thrown. ParseArguments
 * parses and answers help, version and syntax errors first, then refuses any leftover word. It
 * then applies the collected texts through ApplyValueOption in table order, each option's texts in
 * the order given, and stops at the first bad value. NumberIn enforces the numeric ranges, and
 * ParseSizes and ParseFault handle the two list-like values.
 */
#include "arguments.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <optional>
#include <string_view>

#include "tool_version.h"

namespace releasegen {
namespace {

// Pairs a --fault kind word with the EmfFault it selects.
struct FaultName {
  std::string_view name;
  EmfFault fault;
};

// Searched by exact, case-sensitive comparison in ParseFault.
constexpr FaultName kFaultNames[] = {
    {"wrong-id", EmfFault::WrongId},       {"bad-first-type", EmfFault::BadFirstType},
    {"truncated", EmfFault::Truncated},    {"no-end", EmfFault::NoEnd},
    {"bad-checksum", EmfFault::BadChecksum}, {"oversized", EmfFault::Oversized},
    {"trailing", EmfFault::Trailing},      {"end-past-eof", EmfFault::EndPastEof},
    {"second-id", EmfFault::SecondId},
};

// The whole text must be one decimal integer. An empty text, a leading '+' or a space, trailing
// characters as in "12x", or a value beyond int64_t all give nullopt, through from_chars' error
// code or the end check.
std::optional<int64_t> Number(std::string_view text) {
  int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The range is inclusive on both ends. Every caller's bounds lie within int32_t, so the cast keeps
// the value.
std::optional<int32_t> NumberIn(std::string_view text, int64_t low, int64_t high) {
  auto value = Number(text);
  if (!value || *value < low || *value > high) return std::nullopt;
  return static_cast<int32_t>(*value);
}

// For example, "64,128" gives {64, 128}, while "", "64," and "3" are refused, since each size must
// lie in kMinRecordSize..kMaxRecordSize. Clearing first means that when --record-size is given
// twice, the later list replaces the earlier one.
bool ParseSizes(std::string_view text, std::vector<uint32_t>& sizes) {
  sizes.clear();
  // Every comma must be followed by a number: "64," is refused.
  for (;;) {
    size_t comma = text.find(',');
    // With no comma left, substr(0, npos) takes the rest of the text.
    auto size = NumberIn(text.substr(0, comma), kMinRecordSize, kMaxRecordSize);
    if (!size) return false;
    sizes.push_back(static_cast<uint32_t>(*size));
    if (comma == std::string_view::npos) return true;
    text = text.substr(comma + 1);
  }
}

// "KIND" or "KIND:N" (N = file number, 1 when absent).
bool ParseFault(std::string_view text, std::pair<int32_t, EmfFault>& out) {
  // "truncated:3" damages file 3 and "truncated" damages file 1. "truncated:0", "x:" and "a:b:c"
  // are refused, because the number after the first colon must be at least 1 and must take all the
  // remaining text.
  size_t colon = text.find(':');
  int32_t file = 1;
  if (colon != std::string_view::npos) {
    auto n = NumberIn(text.substr(colon + 1), 1, INT32_MAX);
    if (!n) return false;
    file = *n;
  }
  // Without a colon, substr(0, npos) is the whole text, so the kind is all of it.
  std::string_view kind = text.substr(0, colon);
  for (const FaultName& f : kFaultNames) {
    if (f.name == kind) {
      out = {file, f.fault};
      return true;
    }
  }
  return false;
}

// Applies one option that takes a value; false when the value is bad.
bool ApplyValueOption(std::string_view option, const std::string& value, ReleasePlan& plan) {
  // Given twice, a single-valued option keeps its last text. Empty texts are refused for --out,
  // --dat-name and --emf-name only, so the target and build id may be empty.
  if (option == "--out") { plan.outDir = value; return !value.empty(); }
  if (option == "--dat-name") { plan.datName = value; return !value.empty(); }
  if (option == "--target") { plan.dat.target = value; return true; }
  if (option == "--build-id") { plan.dat.buildId = value; return true; }
  if (option == "--emf-name") { plan.emfNamePattern = value; return !value.empty(); }
  if (option == "--line") { plan.dat.extraLines.push_back(value); return true; }
  if (option == "--record-size") return ParseSizes(value, plan.recordSizes);
  // The key must be non-empty and is cut at the first '='. "A=" gives an empty value, and "a=b=c"
  // gives key "a" with value "b=c".
  if (option == "--key") {
    size_t eq = value.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    plan.dat.keys.emplace_back(value.substr(0, eq), value.substr(eq + 1));
    return true;
  }
  if (option == "--fault") {
    std::pair<int32_t, EmfFault> fault;
    if (!ParseFault(value, fault)) return false;
    plan.faults.push_back(fault);
    return true;
  }
  // `n` stays empty when the option matches no name below or its value is out of range. In both
  // cases false is returned and the plan field is left unchanged. --dat-version accepts 0 to 99 so
  // that unsupported versions can be written.
  std::optional<int32_t> n;
  if (option == "--dat-version") { n = NumberIn(value, 0, 99); if (n) plan.dat.version = *n; }
  if (option == "--emfs") { n = NumberIn(value, 0, 10000); if (n) plan.emfCount = *n; }
  if (option == "--records") { n = NumberIn(value, 2, 10000000); if (n) plan.recordCount = *n; }
  if (option == "--seed") { n = NumberIn(value, 0, INT32_MAX); if (n) plan.seed = static_cast<uint32_t>(*n); }
  return n.has_value();
}

// The options that take a value: name, value's name, help.
struct ValueOption {
  const char* name;
  const char* valueName;
  const char* help;
};

// Table order is both the order of the help text and the order in which the options' values are
// applied.
constexpr ValueOption kValueOptions[] = {
    {"--out", "DIR", "directory to write into (created if missing; required)"},
    {"--dat-version", "N", "DAT format version, 1 or 2 (default 2; others are\nwritten as a bare version line)"},
    {"--dat-name", "NAME", "DAT file name (default firmware.dat)"},
    {"--target", "TEXT", "target type (default ZVPSIM, as zvp-sim reports)"},
    {"--build-id", "TEXT", "build identification of the DAT file and of every\nEMF file (default DEMO-1.00)"},
    {"--key", "KEY=VALUE",
     "extra DAT setting, written after the standard lines\n(repeatable; version 1 takes only ClearUserLogic,\n"
     "CanChangeBaud and MaxBaud)"},
    {"--line", "TEXT", "raw line appended to the DAT file (repeatable)"},
    {"--emfs", "N", "number of EMF files (default 1)"},
    {"--emf-name", "PATTERN", "EMF file name; %d is the file number (default image%d.emf)"},
    {"--records", "N", "records per EMF file, identification and end records\nincluded (default 16, at least 2)"},
    {"--record-size", "N[,N..]",
     "whole size in bytes (header included) of the other\nrecords, used in turn (default 256; 4 to 65538)"},
    {"--seed", "N", "seed of the record contents (default 1)"},
    {"--fault", "KIND[:N]",
     "damage EMF file N (default 1); repeatable. KIND is one of\n"
     "wrong-id        identification text differs from the build id\n"
     "bad-first-type  first record is not an identification record\n"
     "truncated       file ends inside a record\n"
     "no-end          no end record\n"
     "bad-checksum    one record's checksum byte is wrong\n"
     "oversized       one record exceeds the 32000-byte transfer buffer\n"
     "trailing        bytes follow the end record\n"
     "end-past-eof    end record's length points past the file's end\n"
     "second-id       a copy of the identification record follows\n"
     "                the middle data record (one record more)"},
};

constexpr const char* kProgramName = "tessaran-release-gen";
constexpr const char* kDescription = "Writes a firmware release: a DAT descriptor and its EMF image files.";
constexpr const char* kFooter =
    "Each record's last byte makes the 8-bit sum of all its bytes 0.\n"
    "\n"
    "Exit status: 0 written; 1 not written; 2 usage error.";
// Width given to the option column of the help text.
constexpr std::size_t kOptionColumn = 24;

// The command line's grammar, holding the texts given to each option in
// the order given.
struct Grammar {
  CLI::App app{kDescription, kProgramName};
  // One list of given texts per kValueOptions entry, at the same index.
  std::vector<std::vector<std::string>> values{std::size(kValueOptions)};
  bool noDat = false;
  bool crlf = false;
  bool version = false;

  Grammar() {
    app.set_help_flag("-h,--help", "show this text and exit");
    app.get_formatter()->column_width(kOptionColumn);
    // Unknown options and stray words are collected for remaining() instead of failing the parse,
    // so ParseArguments can report them in its own words.
    app.allow_extras();
    for (std::size_t i = 0; i < std::size(kValueOptions); ++i) {
      const ValueOption& v = kValueOptions[i];
      // One value each time the option is given; all of them are kept.
      app.add_option(v.name, values[i], v.help)
          ->type_name(v.valueName)
          ->expected(1)
          ->allow_extra_args(false)
          ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    }
    app.add_flag("--no-dat", noDat, "write only the EMF files");
    app.add_flag("--crlf", crlf, "end the DAT lines with CR LF");
    app.add_flag("--version", version, "show the program's version and exit");
    app.footer(kFooter);
  }
};

}  // namespace

// Builds a fresh grammar on each call, so the text has no state from earlier parses.
std::string HelpText() { return Grammar().app.help(); }

std::string VersionText() { return std::string(kProgramName) + " " + tools::kToolVersion + "\n"; }

ArgumentsResult ParseArguments(const std::vector<std::string>& args, ReleasePlan& plan, std::string& message) {
  Grammar grammar;
  try {
    // CLI11's vector overload takes the arguments in reverse order, so they are reversed here to
    // be read first to last.
    grammar.app.parse(std::vector<std::string>(args.rbegin(), args.rend()));
  } catch (const CLI::CallForHelp&) {
    message = HelpText();
    return ArgumentsResult::Help;
  } catch (const CLI::ParseError& e) {
    const std::string what = e.what();
    const std::size_t colon = what.find(':');
    message = dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr && colon != std::string::npos
                  ? what.substr(0, colon) + " needs a value"
                  : what;
    return ArgumentsResult::Error;
  }
  // Checked before leftovers and values, so "--version" is answered even when other words on the
  // line are wrong.
  if (grammar.version) {
    message = VersionText();
    return ArgumentsResult::Version;
  }
  // Only the first leftover word is reported. rfind('-', 0) == 0 is a starts-with test, so "-x" is
  // named as an unknown option and "foo" as an unexpected argument.
  if (const std::vector<std::string> left = grammar.app.remaining(); !left.empty()) {
    message = (left.front().rfind('-', 0) == 0 ? "unknown option " : "unexpected argument ") + left.front() +
              " (see --help)";
    return ArgumentsResult::Error;
  }
  for (std::size_t i = 0; i < std::size(kValueOptions); ++i) {
    for (const std::string& value : grammar.values[i]) {
      if (!ApplyValueOption(kValueOptions[i].name, value, plan)) {
        message = std::string("bad value for ") + kValueOptions[i].name + ": " + value;
        return ArgumentsResult::Error;
      }
    }
  }
  // The flags can only switch away from the plan's defaults, never back.
  if (grammar.noDat) plan.writeDat = false;
  if (grammar.crlf) plan.dat.crlf = true;
  // Checked last, so a bad value elsewhere is reported before a missing --out.
  if (plan.outDir.empty()) {
    message = "--out DIR is required (see --help)";
    return ArgumentsResult::Error;
  }
  return ArgumentsResult::Run;
}

}  // namespace releasegen
