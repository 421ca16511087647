/*
 * Runs `probe`. It can load a release for its settings, then applies the command-line settings,
 * prepares the port and has the update engine find the target. After that it sends only reading
 * requests and prints what it learnt as text or JSON. ProbeWindow stands in for the engine's
 * window: it echoes status texts to standard error unless quiet, answers every question No and
 * cancels any password dialog. Probe collects ProbeFindings in a fixed order, and ProbeText and
 * ProbeJson format them. When the search fails, the failure message and any port diagnosis are
 * reported, and the engine's result code becomes the exit status.
 */
#include "probe_command.h"

#include <unistd.h>

#include <cstdio>

#include "check_command.h"
#include "engine/cpu_states.h"
#include "engine/result_texts.h"
#include "engine/update_engine.h"
#include "engine/update_result.h"
#include "exchange_trace.h"
#include "exit_codes.h"
#include "firmware/hex_text.h"
#include "json_object.h"
#include "run_port.h"
#include "update_command.h"

namespace cli {
namespace {

// A privilege "change" to this level asks for nothing and reports the level
// the session has.
constexpr uint8_t kPrivilegeQuery = 255;

// The engine's window for a probe: status texts go to standard error, no
// question is ever asked (the probe sends nothing that would ask one).
class ProbeWindow : public engine::WindowServices {
 public:
  ProbeWindow(const engine::ConnectionSettings& settings, int32_t ezomfTimeout, bool quiet)
      : settings_(settings), ezomfTimeout_(ezomfTimeout), quiet_(quiet) {}
  // Only WM_UPDATE_STATUS messages are shown; other posted messages are dropped, and quiet also
  // silences the status texts.
  void PostUpdateMessage(engine::PostedMessage message) override {
    if (!quiet_ && message.message == engine::WM_UPDATE_STATUS) std::fprintf(stderr, "%s\n", message.text.c_str());
  }
  void SetBusyCursor(int32_t) override {}
  int32_t GetSelectedRack() override { return 0; }
  // Rack and slot are fixed at 0 and SlotNumberFromLists(0, 0); the probe never offers a choice.
  int32_t GetSelectedSlot() override { return engine::SlotNumberFromLists(0, 0); }
  engine::MessageBoxAnswer ShowMessageBox(const engine::MessageBoxRequest&) override {
    // A question is refused and a password dialog cancelled instead of waiting on a terminal.
    return engine::MessageBoxAnswer::No;
  }
  engine::PasswordDialogEnd RunPasswordDialog(const engine::PasswordContinueHandler&) override {
    return engine::PasswordDialogEnd::Cancel;
  }
  // Timeouts come from the settings, with the release's EZOMF timeout passed along with the index.
  int32_t GetTimeoutMs(int32_t index) override { return settings_.GetTimeoutMs(index, ezomfTimeout_); }

 private:
  // This is a held reference, so the settings must outlive the window; in RunProbe both live in
  // the same scope.
  const engine::ConnectionSettings& settings_;
  int32_t ezomfTimeout_;
  bool quiet_;
};

// Widens an optional byte to an optional int32_t for JsonObject::Add; an empty optional stays
// empty.
std::optional<int32_t> Number(const std::optional<uint8_t>& value) {
  return value ? std::optional<int32_t>(*value) : std::nullopt;
}

ProbeFindings Probe(engine::CUpdateEngine& engine, int32_t port) {
  ProbeFindings f;
  f.port = port;
  f.baud = engine.BaudRate();
  // Each read fills its field only when the engine reports kSuccess, so an unanswered request
  // leaves the optional empty, and ProbeText then shows "(no answer)".
  if (engine.ReturnTargetType() == engine::ZvpResult::kSuccess) f.targetType = engine.TargetType();
  // The FLASH parameters request is the boot mode test: success means the target is in boot mode.
  f.bootMode = engine.SetFlashParameters() == engine::ZvpResult::kSuccess;
  if (f.bootMode) return f;  // the CPU's own services do not answer in boot mode
  // The three CPU fields are set together, so cpuTypeMinor is present whenever cpuTypeMajor is;
  // ProbeText relies on this when it dereferences both.
  if (engine.ReturnControlInfo() == engine::ZvpResult::kSuccess) {
    f.cpuTypeMajor = engine.CpuTypeMajor();
    f.cpuTypeMinor = engine.CpuTypeMinor();
    f.cpuState = engine.CpuState();
  }
  if (engine.ReturnProgramName() == engine::ZvpResult::kSuccess) f.programName = engine.ProgramName();
  uint8_t granted = 0;
  // With level 255 as the query, granted receives the level the session already holds without a
  // password.
  if (engine.ChangePrivilegeLevel(kPrivilegeQuery, &granted) == engine::ZvpResult::kSuccess) f.openLevel = granted;
  return f;
}

}  // namespace

std::string ProbeText(const ProbeFindings& f) {
  constexpr const char* kNoAnswer = "(no answer)";
  // A port with a label shows the label; otherwise COM and the number are shown. For example, port
  // 3 at 19200 baud gives "COM3 at 19200 baud".
  std::string out = "Port:           " + (f.portLabel.empty() ? "COM" + std::to_string(f.port) : f.portLabel) +
                    " at " + std::to_string(f.baud) + " baud\n";
  out += "Target type:    " + (f.targetType ? *f.targetType : kNoAnswer) + "\n";
  out += std::string("Boot mode:      ") + (f.bootMode ? "yes (the target accepts FLASH requests)" : "no") + "\n";
  // In boot mode Probe asked nothing further, so the text ends after the boot mode line.
  if (f.bootMode) return out;
  out += "CPU type:       " + (f.cpuTypeMajor ? firmware::HexByte(*f.cpuTypeMajor) + " " + firmware::HexByte(*f.cpuTypeMinor) : kNoAnswer) + "\n";
  if (f.cpuState) {
    const std::string name = engine::CpuStateName(*f.cpuState);
    // A state with no name still shows its number, for example "unnamed (7)".
    out += "CPU state:      " + (name.empty() ? "unnamed" : name) + " (" + std::to_string(*f.cpuState) + ")\n";
  } else {
    out += std::string("CPU state:      ") + kNoAnswer + "\n";
  }
  // There are three cases: no answer, an empty name shown as "(none)", or the name itself.
  out += "Program name:   " + (f.programName ? (f.programName->empty() ? "(none)" : *f.programName) : kNoAnswer) + "\n";
  if (f.openLevel) {
    out += std::string("Password:       ") +
           (*f.openLevel >= engine::kUpdatePrivilegeLevel ? "not needed"
                                         : "level 4 password needed (level " + std::to_string(*f.openLevel) +
                                               " without one); give it with --password-file") +
           "\n";
  } else {
    out += std::string("Password:       ") + kNoAnswer + "\n";
  }
  return out;
}

std::string ProbeJson(const ProbeFindings& f) {
  JsonObject o;
  o.Add("port", f.port);
  if (!f.portLabel.empty()) o.Add("portName", f.portLabel);
  o.Add("baud", static_cast<int64_t>(f.baud));
  if (f.targetType) o.Add("targetType", *f.targetType);
  o.Add("bootMode", f.bootMode);
  // The CPU and openLevel keys are always added, with empty optionals passed through Number.
  // targetType, programName, cpuStateName and passwordNeeded are added only when known.
  o.Add("cpuTypeMajor", Number(f.cpuTypeMajor)).Add("cpuTypeMinor", Number(f.cpuTypeMinor));
  o.Add("cpuState", Number(f.cpuState));
  if (f.cpuState) o.Add("cpuStateName", engine::CpuStateName(*f.cpuState));
  if (f.programName) o.Add("programName", *f.programName);
  o.Add("openLevel", Number(f.openLevel));
  if (f.openLevel) o.Add("passwordNeeded", *f.openLevel < engine::kUpdatePrivilegeLevel);
  return o.Text();
}

int RunProbe(const Options& o) {
  firmware::FirmwareDescriptor descriptor;
  // Without a dat path the descriptor stays default-constructed, and ApplyRelease receives it as
  // it is.
  if (!o.datPath.empty()) {
    const ReleaseCheck check = LoadRelease(o.datPath, o.emfDir, descriptor);
    if (!check.ok) {
      std::fprintf(stderr, "%s\n", FailureText(check).c_str());
      return kExitBadRelease;
    }
  }
  engine::ConnectionSettings settings;
  settings.ApplyRelease(descriptor);
  // The command-line settings are applied after ApplyRelease, on top of what the release set.
  if (const std::string e = ApplySettingOptions(o, settings); !e.empty()) {
    std::fprintf(stderr, "%s\n", e.c_str());
    return kExitBadValue;
  }
  if (!o.traceFile.empty()) {
    if (const std::string e = PrepareOutputFiles(o, descriptor); !e.empty()) {
      std::fprintf(stderr, "%s\n", e.c_str());
      return kExitOutputFile;
    }
  }
  RunPort port;
  if (const std::string e = port.Prepare(o.port, o.portDevice); !e.empty()) {
    // The trace may already be open from PrepareOutputFiles, so it is closed before each early
    // return from here on.
    CloseExchangeTrace();
    std::fprintf(stderr, "%s\n", e.c_str());
    return kExitOutputFile;
  }
  // JSON output also silences the status texts, as quiet verbosity does.
  ProbeWindow window(settings, descriptor.EZOMFTimeout, o.json || o.verbosity == Verbosity::Quiet);
  engine::CUpdateEngine engine(window, descriptor, settings, LinkFunctions(o));
  // The engine takes the port number as a byte, so Number() is narrowed here.
  engine.SetPortParameters(static_cast<uint8_t>(port.Number()), settings.GetConnectBaud(), settings.GetParity(),
                           static_cast<uint8_t>(settings.MTT), settings.GetStopBits());
  const engine::UpdateResult found = engine.FindTarget();
  if (found != engine::UpdateResult::kOk) {
    static_cast<void>(engine.CloseLink());  // nothing is open after a failed search
    CloseExchangeTrace();
    engine::FailureInputs inputs;
    inputs.result = found;
    inputs.lastStepResult = engine.LastStepResult();
    const engine::FailureTexts texts = engine::ComposeFailureTexts(inputs);
    std::string detail;
    // Diagnose gives nothing for kOk and kAborted, or when the port is not the cause; in that case
    // no detail is printed.
    if (const std::optional<serial::PortDiagnosis> problem = port.Diagnose(found)) {
      detail = port.DetailFor(*problem, found);
    }
    if (o.json) {
      JsonObject failure;
      failure.Add("result", engine::ResultCode(found)).Add("message", texts.message);
      if (!detail.empty()) failure.Add("detail", detail);
      std::printf("%s\n", failure.Text().c_str());
    } else {
      std::fprintf(stderr, "%s\n", texts.message.c_str());
      if (!detail.empty()) std::fprintf(stderr, "%s\n", detail.c_str());
    }
    // The exit status is the engine's result code itself, not one of the kExit constants.
    return engine::ResultCode(found);
  }
  ProbeFindings findings = Probe(engine, port.Number());
  // The label is added after Probe, because Probe is given only the number.
  findings.portLabel = port.Label();
  // The findings are complete; a failing close changes none of them.
  static_cast<void>(engine.CloseLink());
  CloseExchangeTrace();
  std::printf("%s", o.json ? (ProbeJson(findings) + "\n").c_str() : ProbeText(findings).c_str());
  return kExitOk;
}

}  // namespace cli
