/*
 * Builds a line's targets from the ports on the command line and the plan file, groups them into
 * lanes by port, checks every target's release and settings, and turns one target's options back
 * into a child's command line. BuildLinePlan puts the command-line ports first and the plan file's
 * targets after them, then rejects any label seen twice. CheckLine and LaneArguments work on the
 * resulting targets. The label drives duplicate detection, lanes and report names alike.
 */
#include "line_plan.h"

#include <map>
#include <memory>

#include "check_command.h"
#include "engine/connection_settings.h"
#include "exit_codes.h"
#include "firmware/firmware_descriptor.h"
#include "serial/com_route.h"
#include "update_command.h"

namespace cli {
namespace {

// Indexed by parityIndex and stopBitsIndex.
constexpr const char* kParityWords[] = {"none", "odd", "even"};
constexpr const char* kStopBitsWords[] = {"1", "2"};

// A device path takes precedence over the port number.
std::string PortLabel(const Options& t) { return t.portDevice.empty() ? serial::ComName(t.port) : t.portDevice; }

// The lane a target runs in: one per port, however the port was named.
std::string LaneKey(const Options& t) { return PortLabel(t); }

void AddNumber(std::vector<std::string>& args, const char* option, const std::optional<int32_t>& value) {
  if (value) args.insert(args.end(), {option, std::to_string(*value)});
}

}  // namespace

// A rack or slot given alone gets the other's default, rack 0 or slot 1, so a slot of 3 alone on
// COM3 gives "COM3 rack 0 slot 3".
std::string TargetLabel(const Options& t) {
  std::string label = PortLabel(t);
  if (t.rack || t.slot) {
    label += " rack " + std::to_string(t.rack.value_or(0)) + " slot " + std::to_string(t.slot.value_or(1));
  }
  return label;
}

// Letters, digits and underscores are kept, and each run of other characters becomes a single
// hyphen, never a leading one. "COM3 rack 0 slot 2" becomes "COM3-rack-0-slot-2.json", and
// "/dev/ttyUSB0" becomes "dev-ttyUSB0.json".
std::string ReportFileName(const Options& t) {
  std::string name;
  for (const char c : TargetLabel(t)) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (plain) {
      name += c;
    } else if (!name.empty() && name.back() != '-') {
      name += '-';
    }
  }
  return name + ".json";
}

// Only options that were set are passed on; the password never appears among them.
std::vector<std::string> LaneArguments(const Options& t, const std::string& reportPath) {
  std::vector<std::string> args = {"update", "--lane", "--dat", t.datPath};
  if (!t.emfDir.empty()) args.insert(args.end(), {"--emf-dir", t.emfDir});
  args.insert(args.end(), {"--port", t.portDevice.empty() ? std::to_string(t.port) : t.portDevice});
  AddNumber(args, "--rack", t.rack);
  AddNumber(args, "--slot", t.slot);
  if (t.connectBaud) args.insert(args.end(), {"--connect-baud", *t.connectBaud});
  if (t.updateBaud) args.insert(args.end(), {"--update-baud", *t.updateBaud});
  if (t.parityIndex) args.insert(args.end(), {"--parity", kParityWords[*t.parityIndex]});
  if (t.stopBitsIndex) args.insert(args.end(), {"--stop-bits", kStopBitsWords[*t.stopBitsIndex]});
  AddNumber(args, "--mtt", t.mtt);
  AddNumber(args, "--t1", t.t1);
  AddNumber(args, "--erase-timeout", t.eraseTimeout);
  AddNumber(args, "--verify-timeout", t.verifyTimeout);
  if (!reportPath.empty()) args.insert(args.end(), {"--report", reportPath});
  if (t.verbosity == Verbosity::Verbose) args.push_back("--verbose");
  return args;
}

LinePlan BuildLinePlan(const Options& o) {
  LinePlan plan;
  for (const PortChoice& port : o.ports) {
    // Each port's target starts as a copy of all options with the line's own ports and plan file
    // cleared, so its options describe a single update.
    PlannedTarget t{o, {}};
    t.options.port = port.number;
    t.options.portDevice = port.device;
    t.options.ports.clear();
    t.options.planFile.clear();
    t.origin = std::string(port.option) + " " + PortLabel(t.options);
    plan.targets.push_back(std::move(t));
  }
  if (!o.planFile.empty()) {
    Options base = o;
    base.ports.clear();
    base.planFile.clear();
    PlanFileOutcome file = ReadPlanFile(o.planFile, base);
    if (file.exitCode != 0) {
      plan.exitCode = file.exitCode;
      plan.message = file.message;
      return plan;
    }
    for (PlannedTarget& t : file.targets) plan.targets.push_back(std::move(t));
  }
  // seen is keyed by the full label, so two targets on one port with different slots are allowed.
  // laneOf is keyed by port only, so those two share a lane. Ports A, B and then A slot 2 give the
  // lanes [0, 2] and [1].
  std::map<std::string, std::size_t> seen;
  std::map<std::string, std::size_t> laneOf;
  for (std::size_t i = 0; i < plan.targets.size(); ++i) {
    const Options& t = plan.targets[i].options;
    const auto [at, added] = seen.emplace(TargetLabel(t), i);
    if (!added) {
      plan.exitCode = kExitUsage;
      plan.message = TargetLabel(t) + " is in the line twice: " + plan.targets[at->second].origin + " and " +
                     plan.targets[i].origin;
      return plan;
    }
    const auto [lane, newLane] = laneOf.emplace(LaneKey(t), plan.lanes.size());
    if (newLane) plan.lanes.emplace_back();
    plan.lanes[lane->second].push_back(i);
  }
  return plan;
}

std::string CheckLine(const LinePlan& plan, int& exitCode, std::vector<KeptFile>& kept) {
  // Each release is read and checked once, however many targets it serves.
  std::map<std::pair<std::string, std::string>, std::unique_ptr<firmware::FirmwareDescriptor>> releases;
  for (const PlannedTarget& target : plan.targets) {
    const Options& t = target.options;
    const std::string who = TargetLabel(t) + " (" + target.origin + "): ";
    const auto key = std::make_pair(t.datPath, t.emfDir);
    auto known = releases.find(key);
    if (known == releases.end()) {
      auto descriptor = std::make_unique<firmware::FirmwareDescriptor>();
      const ReleaseCheck check = LoadRelease(t.datPath, t.emfDir, *descriptor);
      if (!check.ok) {
        exitCode = kExitBadRelease;
        return who + FailureText(check);
      }
      // A release's files are recorded when it is first loaded, so that later output paths can be
      // checked against them.
      kept.push_back({descriptor->DATPath, "the release's DAT file"});
      for (int32_t i = 0; i < descriptor->NumEmfs; ++i) {
        if (const firmware::EmfFile* emf = descriptor->EmfAt(i)) {
          kept.push_back({emf->FullPath, "the release's EMF file " + emf->FileName});
        }
      }
      known = releases.emplace(key, std::move(descriptor)).first;
    }
    const firmware::FirmwareDescriptor& descriptor = *known->second;
    engine::ConnectionSettings settings;
    settings.ApplyRelease(descriptor);
    // The target's settings are applied on top of the release's own, then its module options are
    // checked. The first non-empty message stops the whole check.
    for (const std::string& e : {ApplySettingOptions(t, settings), CheckModuleOptions(t, descriptor)}) {
      if (!e.empty()) {
        exitCode = kExitBadValue;
        return who + e;
      }
    }
  }
  exitCode = kExitOk;
  return {};
}

}  // namespace cli
