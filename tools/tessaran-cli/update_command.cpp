/*
 * Runs one firmware update from the command line. RunUpdate goes in a fixed order: load and check
 * the release, apply the setting options, read the password file, check the trace and report
 * paths, and prepare the port. Then it builds the report record, the view and the prompts, catches
 * the signals, and starts the worker with those signals held back. Each early failure returns its
 * own exit code after wiping the password copy and closing a trace already opened. ServeWorker
 * then handles the run, and FinishRun shows its end and writes the report.
 */
#include "update_command.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "account/user_name.h"
#include "check_command.h"
#include "cli_window.h"
#include "engine/result_texts.h"
#include "engine/secret.h"
#include "engine/setting_ranges.h"
#include "engine/update_result.h"
#include "engine/update_worker.h"
#include "exchange_trace.h"
#include "exit_codes.h"
#include "image_hashes.h"
#include "lane_process.h"
#include "lane_prompts.h"
#include "output_files.h"
#include "run_port.h"
#include "run_report.h"
#include "run_signals.h"
#include "run_view.h"
#include "serve_worker.h"
#include "terminal_prompts.h"

namespace cli {
namespace {

// The range message as the settings dialog shows it, then a line in the
// command line's words: the option and its unit (the message of the
// modem turnaround time says seconds, the value is milliseconds).
std::string CheckRange(const engine::SettingRange& range, const char* option, const char* unit,
                       const std::optional<int32_t>& value, int32_t& setting) {
  // An option not given leaves the setting as it is.
  if (!value) return {};
  // The value is stored before the range check, so a value outside the range is still written; the
  // caller stops the run on the returned message.
  setting = *value;
  if (engine::InRange(range, *value)) return {};
  return engine::RangeMessage(range) + "\n" + option + " takes " + unit + ", " +
         std::to_string(range.lower) + " to " + std::to_string(range.upper) + "; " +
         std::to_string(*value) + " is outside";
}

std::string CheckBaud(const char* option, const std::string& text, uint32_t maxBaud) {
  // The text is read as an unsigned number and checked against the rates offered up to the
  // release's maximum.
  const uint32_t baud = static_cast<uint32_t>(std::stoul(text));
  if (engine::IsOfferedBaud(baud, maxBaud)) return {};
  return std::string(option) + ": " + text + " is not offered for this release (300 to " +
         std::to_string(maxBaud) + " baud, the rates of the baud table)";
}

RunRecord StartRecord(const RunPort& port, const Options& o, const firmware::FirmwareDescriptor& d) {
  RunRecord r;
  r.startTime = UtcNow();
  r.user = account::CurrentUserName();
  r.port = port.Number();
  r.portName = port.Label();
  // Rack 0 and slot 1 when not given, the same defaults RunUpdate passes to the window.
  r.rack = o.rack.value_or(0);
  r.slot = o.slot.value_or(1);
  r.datPath = d.DATPath;
  r.emfDir = d.EMFDir;
  r.buildId = d.BuildID;
  r.target = d.Target;
  return r;
}

// The files that neither the trace nor the report may write into.
std::vector<KeptFile> KeptFiles(const Options& o, const firmware::FirmwareDescriptor& d) {
  std::vector<KeptFile> kept = {{d.DATPath, "the release's DAT file"}};
  for (int32_t i = 0; i < d.NumEmfs; ++i) {
    // An index with no EMF file is skipped.
    if (const firmware::EmfFile* emf = d.EmfAt(i)) {
      kept.push_back({emf->FullPath, "the release's EMF file " + emf->FileName});
    }
  }
  kept.push_back({o.passwordFile, "the password file"});
  return kept;
}

}  // namespace

std::string PrepareOutputFiles(const Options& o, const firmware::FirmwareDescriptor& d) {
  std::vector<KeptFile> kept = KeptFiles(o, d);
  if (!o.traceFile.empty()) {
    if (o.traceFile == o.reportFile) return "Cannot write the trace file " + o.traceFile + ": it is the report file";
    if (std::string why = RefuseOutputPath(o.traceFile, kept); !why.empty()) {
      return "Cannot write the trace file " + o.traceFile + ": " + why;
    }
    // The trace is opened before the report path is checked; the trace path then joins the kept
    // files, so the report cannot replace it.
    if (!OpenExchangeTrace(o.traceFile)) return "Cannot write the trace file " + o.traceFile;
    kept.push_back({o.traceFile, "the trace file"});
  }
  if (!o.reportFile.empty()) {
    std::string why = RefuseOutputPath(o.reportFile, kept);
    if (why.empty() && !CanReplaceFile(o.reportFile)) why = "its directory cannot be written";
    if (!why.empty()) {
      // A refused report closes the trace opened above, so the caller has nothing left open.
      CloseExchangeTrace();
      return "Cannot write the report file " + o.reportFile + ": " + why;
    }
  }
  return {};
}

int ReadPasswordOption(const Options& o, std::optional<std::string>& password) {
  if (o.passwordFile.empty()) return kExitOk;
  if (!(password = ReadPasswordFile(o.passwordFile))) {
    std::fprintf(stderr, "Cannot read the password file %s\n", o.passwordFile.c_str());
    return kExitPasswordFile;
  }
  // A warning about the file's permissions is printed but does not stop the run.
  if (const std::string warning = PasswordFileAccessWarning(o.passwordFile); !warning.empty()) {
    std::fprintf(stderr, "%s\n", warning.c_str());
  }
  if (const std::string problem = PasswordLengthProblem(*password); !problem.empty()) {
    // A password that is too long is wiped and dropped here, so the caller has no copy to wipe.
    engine::WipeSecret(*password);
    password.reset();
    std::fprintf(stderr, "%s: %s\n", o.passwordFile.c_str(), problem.c_str());
    return kExitPasswordFile;
  }
  return kExitOk;
}

namespace {

constexpr const char* kNotConnectedHint =
    "Here the port settings are options: check --port, and try --connect-baud auto, "
    "--parity none|odd|even or --stop-bits 1|2.";

// The status of the last exchange that the failure texts are built from.
struct LastExchange {
  engine::ZvpResult stepResult = engine::ZvpResult::kSuccess;
  uint8_t major = 0;
  uint8_t minor = 0;
  std::string targetType;
};

// Shows the end of the run and writes its report.
void FinishRun(const Options& o, const firmware::FirmwareDescriptor& d, const LastExchange& last,
               RunOutcome& run, const ImageHashes* hashes, const RunPort& port, RunRecord& record,
               RunView& view) {
  // The port's diagnosis comes first: its fields go to the view and the report, and its detail is
  // used only when no signal or prompt has set one.
  if (const std::optional<serial::PortDiagnosis> problem = port.Diagnose(run.result)) {
    record.portProblem = serial::DiagnosisFields(*problem);
    view.PortProblem(record.portProblem);
    if (run.detail.empty()) run.detail = port.DetailFor(*problem, run.result);
  }
  engine::FailureTexts texts;
  if (run.result == engine::UpdateResult::kOk) {
    texts.message = engine::SuccessText(d.CompletionMsg);
  } else {
    // Failure texts are built from the result and the last exchange's status; in an abandoned run
    // that status is LastExchange's defaults.
    texts = engine::ComposeFailureTexts(
        {run.result, last.stepResult, last.major, last.minor, d.Target, last.targetType});
  }
  // The message speaks of the windows program's SETTINGS button; say what
  // the same settings are called here.
  const std::string detail = run.detail.empty() && run.result == engine::UpdateResult::kNotConnected
                                 ? kNotConnectedHint
                                 : run.detail;
  view.Finished(engine::ResultCode(run.result), texts, detail);
  if (o.reportFile.empty()) return;
  record.endTime = UtcNow();
  for (int32_t i = 0; i < d.NumEmfs; ++i) {
    if (const firmware::EmfFile* emf = d.EmfAt(i)) {
      // With no hashes, as in an abandoned run, each file gets an empty digest and 0 bytes.
      record.files.push_back({emf->FileName, emf->FullPath, hashes ? hashes->HexDigest(i) : "",
                              hashes ? hashes->BytesRead(i) : 0});
    }
  }
  record.recordsStored = run.records;
  record.bytesStored = run.bytes;
  record.result = engine::ResultCode(run.result);
  record.message = texts.message;
  // The major and minor codes go into the record only when the failure display shows them.
  if (texts.codesShown) {
    record.major = texts.majorCode;
    record.minor = texts.minorCode;
  }
  record.detail = detail;
  // A report that cannot be written is only reported on standard error; the exit code stays the
  // run's result.
  if (!WriteRunRecord(o.reportFile, record)) {
    std::fprintf(stderr, "Cannot write the report file %s\n", o.reportFile.c_str());
  }
}

}  // namespace

std::string ApplySettingOptions(const Options& o, engine::ConnectionSettings& s) {
  if (o.connectBaud) {
    // "auto" is taken as it is; any other value must be an offered rate.
    if (*o.connectBaud == "auto") {
      s.ConnectBaudText = engine::kConnectBaudAuto;
    } else if (std::string e = CheckBaud("--connect-baud", *o.connectBaud, s.MaxBaudLimit); !e.empty()) {
      return e;
    } else {
      s.ConnectBaudText = *o.connectBaud;
    }
  }
  if (o.updateBaud) {
    // The update rate has no auto; it is checked the same way.
    if (std::string e = CheckBaud("--update-baud", *o.updateBaud, s.MaxBaudLimit); !e.empty()) return e;
    s.UpdateBaudText = *o.updateBaud;
  }
  if (o.parityIndex) s.ParityIndex = *o.parityIndex;
  if (o.stopBitsIndex) s.StopBitsIndex = *o.stopBitsIndex;
  // All four checks run before any message is looked at, so each given value is already stored in
  // the settings; the first message in this order is returned.
  for (std::string e :
       {CheckRange(engine::kMttRange, "--mtt", "milliseconds", o.mtt, s.MTT),
        CheckRange(engine::kZvpT1Range, "--t1", "milliseconds", o.t1, s.ZvpT1),
        CheckRange(engine::kVerifyTimeoutRange, "--verify-timeout", "seconds", o.verifyTimeout, s.VerifyTimeout),
        CheckRange(engine::kEraseTimeoutRange, "--erase-timeout", "seconds", o.eraseTimeout, s.EraseTimeout)}) {
    if (!e.empty()) return e;
  }
  return {};
}

std::string CheckModuleOptions(const Options& o, const firmware::FirmwareDescriptor& d) {
  if (!o.rack && !o.slot) return {};
  if (!d.IndirectUpgrade) return "--rack, --slot: this release does not update modules in a rack";
  // Racks run from 0 to MaxRacks − 1 and slots from 1 to MaxSlots: with MaxRacks 4, --rack 4 gives
  // "0 (Main) to 3".
  if (o.rack && (*o.rack < 0 || *o.rack >= d.MaxRacks)) {
    return "--rack: 0 (Main) to " + std::to_string(d.MaxRacks - 1) + " for this release";
  }
  if (o.slot && (*o.slot < 1 || *o.slot > d.MaxSlots)) {
    return "--slot: 1 to " + std::to_string(d.MaxSlots) + " for this release";
  }
  return {};
}

const engine::ZvpApi& LinkFunctions(const Options& o) {
  // Verbose output always uses the traced functions and first echoes the request names to standard
  // error; otherwise they are traced only when a trace file is asked for.
  if (o.verbosity == Verbosity::Verbose) {
    EchoRequestNames(stderr);
    return TracedZvpApi();
  }
  return o.traceFile.empty() ? engine::RealZvpApi() : TracedZvpApi();
}

int RunUpdate(const Options& o) {
  firmware::FirmwareDescriptor descriptor;
  const ReleaseCheck check = LoadRelease(o.datPath, o.emfDir, descriptor);
  if (!check.ok) {
    std::fprintf(stderr, "%s\n", FailureText(check).c_str());
    return kExitBadRelease;
  }
  engine::ConnectionSettings settings;
  settings.ApplyRelease(descriptor);
  for (const std::string& e : {ApplySettingOptions(o, settings), CheckModuleOptions(o, descriptor)}) {
    if (!e.empty()) {
      std::fprintf(stderr, "%s\n", e.c_str());
      return kExitBadValue;
    }
  }
  std::optional<std::string> password;
  if (const int status = ReadPasswordOption(o, password); status != kExitOk) return status;
  if (const std::string e = PrepareOutputFiles(o, descriptor); !e.empty()) {
    if (password) engine::WipeSecret(*password);
    std::fprintf(stderr, "%s\n", e.c_str());
    return kExitOutputFile;
  }

  RunPort port;
  if (const std::string e = port.Prepare(o.port, o.portDevice); !e.empty()) {
    if (password) engine::WipeSecret(*password);
    CloseExchangeTrace();
    std::fprintf(stderr, "%s\n", e.c_str());
    return kExitOutputFile;
  }
  RunRecord record = StartRecord(port, o, descriptor);
  // JSON for --json and for a line's target; otherwise the redrawn line when standard output is a
  // terminal, and plain lines when it is not.
  const ViewKind kind = o.json || o.lane ? ViewKind::Json
                        : ::isatty(STDOUT_FILENO) ? ViewKind::Terminal
                                                  : ViewKind::Plain;
  auto view = MakeRunView(kind, {descriptor.TotalRecords, descriptor.TotalBytes}, stdout, stderr);
  if (o.verbosity == Verbosity::Quiet) view = OnlyTheResult(std::move(view));
  // Copied, then wiped here: a moved short string would leave its bytes behind.
  std::unique_ptr<RunPrompts> prompts;
  if (o.lane) {
    // A line's target answers through LanePrompts on standard output and input; the password from
    // the file is not given to it.
    prompts = std::make_unique<LanePrompts>(stdout, STDIN_FILENO);
  } else {
    prompts = std::make_unique<TerminalPrompts>(o.yes, ::isatty(STDIN_FILENO) != 0, password);
  }
  if (password) engine::WipeSecret(*password);

  // Signals are counted from here on, before the worker starts, so a Ctrl+C before ServeWorker is
  // counted rather than ending the process.
  CatchRunSignals();
  // A line's target held its signals back until now.
  if (o.lane) UnblockLaneSignals();
  WorkerEvents events;
  const int32_t rackIndex = o.rack.value_or(0);
  // Slot numbers start at 1 and the window's index at 0: --slot 3 gives 2.
  const int32_t slotIndex = o.slot.value_or(1) - 1;
  CliWindow window(events, settings, descriptor, rackIndex, slotIndex);
  engine::CUpdateEngine engine(window, descriptor, settings, LinkFunctions(o));
  // Hashing costs a pass over every image: only for a report.
  std::optional<ImageHashes> hashes;
  if (!o.reportFile.empty()) {
    // The hashes observe the transfer, one per EMF file, and FinishRun reads them.
    hashes.emplace(descriptor.NumEmfs);
    engine.SetTransferObserver(&*hashes);
  }
  engine::UpdateWorker worker;
  RunOutcome run;
  {
    // The worker thread starts while the run's signals are held back in this thread, so it keeps
    // them blocked; this thread gets them back when the block ends.
    const RunSignalsBlocked blocked;
    run.result = worker.Start(engine, window, descriptor, settings, port.Number() - 1);
  }
  // When Start fails, ServeWorker is skipped and the run ends with Start's result and no counts.
  if (run.result == engine::UpdateResult::kOk) run = ServeWorker(events, engine, *prompts, *view);
  if (run.abandoned) {
    // Stopped while connecting: nothing was erased and nothing will be. The
    // worker may be waiting for the target; the port closes with the process.
    CloseExchangeTrace();
    FinishRun(o, descriptor, LastExchange{}, run, nullptr, port, record, *view);
    port.Release();
    // _exit runs no destructors and flushes no stdio buffers, so every stream is flushed first;
    // the worker is not joined.
    std::fflush(nullptr);
    ::_exit(engine::ResultCode(run.result));
  }
  // The worker is joined before the engine's last status is read, so that status is final.
  worker.Join();
  CloseExchangeTrace();
  FinishRun(o, descriptor,
            {engine.LastStepResult(), engine.MajorStatus(), engine.MinorStatus(), engine.TargetType()},
            run, hashes ? &*hashes : nullptr, port, record, *view);
  return engine::ResultCode(run.result);
}

}  // namespace cli
