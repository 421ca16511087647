#include "update_command.h"

#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <cstdio>
#include <optional>

#include "check_command.h"
#include "cli_window.h"
#include "engine/result_texts.h"
#include "engine/setting_ranges.h"
#include "engine/update_worker.h"
#include "exchange_trace.h"
#include "exit_codes.h"
#include "run_report.h"
#include "run_view.h"
#include "sha256.h"
#include "terminal_prompts.h"
#include "user_profile.h"

namespace cli {
namespace {

// How often the main thread looks for an interrupt while it waits.
constexpr int kEventWaitMs = 100;
constexpr const char* kAbortingText = "Aborting, please wait ...";

volatile sig_atomic_t interrupted = 0;

void OnInterrupt(int) { interrupted = 1; }

// Ctrl+C and a termination request become the Abort button; no SA_RESTART,
// so that a question waiting for input is interrupted as well.
void CatchInterrupts() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

std::string CheckRange(const engine::SettingRange& range, const std::optional<int32_t>& value,
                       int32_t& setting) {
  if (!value) return {};
  setting = *value;
  return engine::InRange(range, *value) ? std::string() : engine::RangeMessage(range);
}

std::string CheckBaud(const char* option, const std::string& text, uint32_t maxBaud) {
  const uint32_t baud = static_cast<uint32_t>(std::stoul(text));
  if (engine::IsOfferedBaud(baud, maxBaud)) return {};
  return std::string(option) + ": " + text + " is not offered for this release (300 to " +
         std::to_string(maxBaud) + " baud, the rates of the baud table)";
}

const char* AnswerText(engine::MessageBoxAnswer answer) {
  switch (answer) {
    case engine::MessageBoxAnswer::Yes: return "yes";
    case engine::MessageBoxAnswer::No: return "no";
    case engine::MessageBoxAnswer::Ok: return "";
  }
  return "";
}

struct RunState {
  int32_t records = 0;
  int32_t bytes = 0;
  int32_t result = 0;
};

// Handles the worker's events until it reports the end of the run.
RunState ServeWorker(WorkerEvents& events, engine::CUpdateEngine& engine, TerminalPrompts& prompts,
                     RunView& view) {
  RunState run;
  bool abortSent = false;
  for (;;) {
    if (interrupted && !abortSent) {
      abortSent = true;
      view.Notice(kAbortingText);
      engine::UpdateWorker::RequestAbort(engine);
    }
    std::optional<WorkerEvent> event = events.WaitFor(kEventWaitMs);
    if (!event) continue;
    if (event->kind == WorkerEvent::Kind::MessageBox) {
      const engine::MessageBoxAnswer answer = prompts.Answer(event->box);
      view.Question(event->box, AnswerText(answer));
      event->boxAnswer->set_value(answer);
      continue;
    }
    if (event->kind == WorkerEvent::Kind::Password) {
      std::optional<std::string> password = prompts.Password();
      if (!password && !prompts.PasswordNote().empty()) view.Notice(prompts.PasswordNote());
      event->password->set_value(std::move(password));
      continue;
    }
    const engine::PostedMessage& m = event->posted;
    // Nothing overwrites the aborting display.
    const bool running = !abortSent;
    if (m.message == engine::WM_UPDATE_STATUS && running) view.Status(m.text);
    if (m.message == engine::WM_UPDATE_PROGRESS) {
      run.records = static_cast<int32_t>(m.wParam);
      run.bytes = static_cast<int32_t>(m.lParam);
      if (running) view.Progress(run.records, run.bytes);
    }
    if (m.message == engine::WM_UPDATE_CONNECTED) view.Connected();
    if (m.message == engine::WM_UPDATE_FINISHED) {
      run.result = static_cast<int32_t>(m.lParam);
      return run;
    }
  }
}

RunRecord StartRecord(const Options& o, const firmware::FirmwareDescriptor& d) {
  RunRecord r;
  r.startTime = UtcNow();
  r.user = ui::CurrentUserName();
  r.port = o.port;
  r.rack = o.rack.value_or(0);
  r.slot = o.slot.value_or(1);
  r.datPath = d.DATPath;
  r.emfDir = d.EMFDir;
  r.buildId = d.BuildID;
  r.target = d.Target;
  for (int32_t i = 0; i < d.NumEmfs; ++i) {
    if (const firmware::EmfFile* emf = d.EmfAt(i)) {
      r.files.push_back({emf->FileName, emf->FullPath, Sha256OfFile(emf->FullPath)});
    }
  }
  return r;
}

}  // namespace

std::string ApplySettingOptions(const Options& o, engine::ConnectionSettings& s) {
  if (o.connectBaud) {
    if (*o.connectBaud == "auto") {
      s.ConnectBaudText = engine::kConnectBaudAuto;
    } else if (std::string e = CheckBaud("--connect-baud", *o.connectBaud, s.MaxBaudLimit); !e.empty()) {
      return e;
    } else {
      s.ConnectBaudText = *o.connectBaud;
    }
  }
  if (o.updateBaud) {
    if (std::string e = CheckBaud("--update-baud", *o.updateBaud, s.MaxBaudLimit); !e.empty()) return e;
    s.UpdateBaudText = *o.updateBaud;
  }
  if (o.parityIndex) s.ParityIndex = *o.parityIndex;
  if (o.stopBitsIndex) s.StopBitsIndex = *o.stopBitsIndex;
  for (std::string e : {CheckRange(engine::kMttRange, o.mtt, s.MTT),
                        CheckRange(engine::kZvpT1Range, o.t1, s.ZvpT1),
                        CheckRange(engine::kVerifyTimeoutRange, o.verifyTimeout, s.VerifyTimeout),
                        CheckRange(engine::kEraseTimeoutRange, o.eraseTimeout, s.EraseTimeout)}) {
    if (!e.empty()) return e;
  }
  return {};
}

std::string CheckModuleOptions(const Options& o, const firmware::FirmwareDescriptor& d) {
  if (!o.rack && !o.slot) return {};
  if (!d.IndirectUpgrade) return "--rack, --slot: this release does not update modules in a rack";
  if (o.rack && (*o.rack < 0 || *o.rack >= d.MaxRacks)) {
    return "--rack: 0 (Main) to " + std::to_string(d.MaxRacks - 1) + " for this release";
  }
  if (o.slot && (*o.slot < 1 || *o.slot > d.MaxSlots)) {
    return "--slot: 1 to " + std::to_string(d.MaxSlots) + " for this release";
  }
  return {};
}

int RunUpdate(const Options& o) {
  firmware::FirmwareDescriptor descriptor;
  const ReleaseCheck check = LoadRelease(o.datPath, o.emfDir, descriptor);
  if (!check.ok) {
    std::fprintf(stderr, "%s\n", FailureText(check).c_str());
    return kExitBadRelease;
  }
  engine::ConnectionSettings settings;
  settings.ApplyDescriptor(descriptor.ConnectBaudFixed ? descriptor.ConnectBaud : 0,
                           descriptor.MaxBaud, descriptor.FlashEraseTimeout,
                           descriptor.CksumVerTimeout);
  for (const std::string& e : {ApplySettingOptions(o, settings), CheckModuleOptions(o, descriptor)}) {
    if (!e.empty()) {
      std::fprintf(stderr, "%s\n", e.c_str());
      return kExitBadValue;
    }
  }
  std::optional<std::string> password;
  if (!o.passwordFile.empty() && !(password = ReadPasswordFile(o.passwordFile))) {
    std::fprintf(stderr, "Cannot read the password file %s\n", o.passwordFile.c_str());
    return kExitPasswordFile;
  }
  if (!o.traceFile.empty() && !OpenExchangeTrace(o.traceFile)) {
    std::fprintf(stderr, "Cannot write the trace file %s\n", o.traceFile.c_str());
    return kExitOutputFile;
  }
  if (!o.reportFile.empty() && !WriteRunRecord(o.reportFile, RunRecord{})) {
    std::fprintf(stderr, "Cannot write the report file %s\n", o.reportFile.c_str());
    CloseExchangeTrace();
    return kExitOutputFile;
  }

  // Hashing every image costs a full read of the release: only for a report.
  RunRecord record = o.reportFile.empty() ? RunRecord{} : StartRecord(o, descriptor);
  const ViewKind kind = o.json ? ViewKind::Json : ::isatty(STDOUT_FILENO) ? ViewKind::Terminal
                                                                          : ViewKind::Plain;
  auto view = MakeRunView(kind, {descriptor.TotalRecords, descriptor.TotalBytes}, stdout, stderr);
  // Copied, then wiped here: a moved short string would leave its bytes behind.
  TerminalPrompts prompts(o.yes, ::isatty(STDIN_FILENO) != 0, password);
  if (password) ::explicit_bzero(password->data(), password->size());

  CatchInterrupts();
  WorkerEvents events;
  const int32_t rackIndex = o.rack.value_or(0);
  const int32_t slotIndex = o.slot.value_or(1) - 1;
  CliWindow window(events, settings, descriptor, rackIndex, slotIndex);
  engine::CUpdateEngine engine(window, descriptor, settings,
                               o.traceFile.empty() ? engine::RealZvpApi() : TracedZvpApi());
  engine::UpdateWorker worker;
  RunState run;
  run.result = worker.Start(engine, window, descriptor, settings, o.port - 1);
  if (run.result == 0) run = ServeWorker(events, engine, prompts, *view);
  worker.Join();
  CloseExchangeTrace();

  engine::FailureTexts texts;
  if (run.result == 0) {
    texts.message = engine::SuccessText(descriptor.CompletionMsg);
  } else {
    texts = engine::ComposeFailureTexts({run.result, engine.LastStepResult(), engine.MajorStatus(),
                                         engine.MinorStatus(), descriptor.Target,
                                         engine.TargetType()});
  }
  view->Finished(run.result, texts.message, texts.majorText, texts.minorText);

  if (!o.reportFile.empty()) {
    record.endTime = UtcNow();
    record.recordsStored = run.records;
    record.bytesStored = run.bytes;
    record.result = run.result;
    record.message = texts.message;
    record.majorText = texts.majorText;
    record.minorText = texts.minorText;
    if (!WriteRunRecord(o.reportFile, record)) {
      std::fprintf(stderr, "Cannot write the report file %s\n", o.reportFile.c_str());
    }
  }
  return run.result;
}

}  // namespace cli
