/*
 * Reads a TOML plan into one Options per [[target]]. Top-level keys are applied to a copy of the
 * base options to make the defaults. Each target table then starts from those defaults and applies
 * its own keys through SetTargetOption, the setter that checks options as `update` does. Values
 * become text first, and a relative dat or emf-dir is taken from the plan file's folder. Every
 * failure is kExitBadValue with "path:line: message", with the line left out when it is 0.
 */
#include "plan_file.h"

#include <toml++/toml.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "exit_codes.h"

namespace cli {
namespace {

constexpr const char* kTargetTable = "target";
constexpr const char* kPortKey = "port";
// Keys whose value is a path, taken from the plan file's folder when relative.
constexpr const char* kPathKeys[] = {"dat", "emf-dir"};

PlanFileOutcome Failure(const std::string& path, std::size_t line, const std::string& message) {
  PlanFileOutcome o;
  o.exitCode = kExitBadValue;
  o.message = path + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + message;
  return o;
}

bool IsPathKey(const std::string& key) {
  for (const char* k : kPathKeys) {
    if (key == k) return true;
  }
  return false;
}

// The setter's message without the option's dashes: keys have none here.
std::string KeyMessage(std::string message) {
  // Only a leading "--" is removed, so "--rack: ..." reads "rack: ...".
  if (message.rfind("--", 0) == 0) message.erase(0, 2);
  return message;
}

class PlanReader {
 public:
  PlanReader(const std::string& path, const Options& base)
      : path_(path), base_(base), folder_(std::filesystem::path(path).parent_path()) {}

  PlanFileOutcome Read(const toml::table& root) {
    // A copy, so top-level keys never touch the caller's options.
    Options defaults = base_;
    const toml::array* targets = nullptr;
    for (const auto& [key, node] : root) {
      const std::string name(key.str());
      if (name == kTargetTable) {
        targets = node.as_array();
        if (targets == nullptr || !targets->is_array_of_tables()) {
          return Failure(path_, Line(key), "target: each target is a [[target]] table");
        }
        // Targets are kept until every top-level key is applied, so every target sees all the
        // defaults.
        continue;
      }
      if (name == kPortKey) {
        return Failure(path_, Line(key), "port: each [[target]] names its own port");
      }
      if (PlanFileOutcome failed = Apply(defaults, name, node, Line(key)); failed.exitCode != 0) return failed;
    }
    if (targets == nullptr || targets->empty()) return Failure(path_, 0, "no [[target]] in the plan");
    PlanFileOutcome outcome;
    for (const toml::node& entry : *targets) {
      // This is never null: the array was checked above to hold only tables.
      const toml::table& table = *entry.as_table();
      PlannedTarget target{defaults, path_ + ":" + std::to_string(table.source().begin.line)};
      // Ports from the command line never carry over; a target's ports come only from its own port
      // key.
      target.options.ports.clear();
      bool portGiven = false;
      for (const auto& [key, node] : table) {
        const std::string name(key.str());
        portGiven = portGiven || name == kPortKey;
        if (PlanFileOutcome failed = Apply(target.options, name, node, Line(key)); failed.exitCode != 0) {
          return failed;
        }
      }
      if (!portGiven) return Failure(path_, table.source().begin.line, "this target names no port");
      // dat may come from this table, the top of the plan or --dat in `base`.
      if (target.options.datPath.empty()) {
        return Failure(path_, table.source().begin.line, "this target has no dat: give it here, at the top or with --dat");
      }
      outcome.targets.push_back(std::move(target));
    }
    return outcome;
  }

 private:
  static std::size_t Line(const toml::key& key) { return key.source().begin.line; }

  PlanFileOutcome Apply(Options& o, const std::string& name, const toml::node& node, std::size_t line) {
    std::string text;
    // Only strings and integers are taken; an integer becomes decimal text (port = 2 gives "2") so
    // the setter parses it as it would an argument.
    if (const auto* s = node.as_string()) {
      text = s->get();
    } else if (const auto* n = node.as_integer()) {
      text = std::to_string(n->get());
    } else {
      return Failure(path_, line, name + ": a number or a text in quotes");
    }
    if (IsPathKey(name) && !text.empty() && std::filesystem::path(text).is_relative()) {
      // Example: in "lines/plan.toml", dat = "../fw/a.dat" becomes "fw/a.dat"; an empty or
      // absolute path is kept as written.
      text = (folder_ / text).lexically_normal().string();
    }
    const ParseOutcome set = SetTargetOption(o, name, text);
    if (set.exitCode != 0) return Failure(path_, line, KeyMessage(set.message));
    return {};
  }

  std::string path_;
  const Options& base_;
  std::filesystem::path folder_;
};

}  // namespace

PlanFileOutcome ParsePlanText(const std::string& text, const std::string& path, const Options& base) {
  toml::table root;
  try {
    root = toml::parse(text, path);
  } catch (const toml::parse_error& e) {
    // A TOML syntax error reports the line the parser gives.
    return Failure(path, e.source().begin.line, std::string(e.description()));
  }
  return PlanReader(path, base).Read(root);
}

PlanFileOutcome ReadPlanFile(const std::string& path, const Options& base) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Failure(path, 0, "cannot read the plan file");
  std::stringstream text;
  text << in.rdbuf();
  if (in.bad()) return Failure(path, 0, "cannot read the plan file");
  return ParsePlanText(text.str(), path, base);
}

}  // namespace cli
