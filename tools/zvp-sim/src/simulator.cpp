// The public face: starts and stops the serving thread, owns the line, the
// COM<n> link, the target model and the trace.
#include "zvpsim/simulator.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include "line_codes.h"
#include "line_pacer.h"
#include "port_link.h"
#include "pty_line.h"
#include "server.h"
#include "target_model.h"
#include "trace_log.h"
#include "wire_io.h"

namespace zvpsim {

namespace {

// For example, 9600 baud, no parity and one stop bit gives "PC at 9600 baud, parity none/even, 1
// stop bit"; two stop bits give "2 stop bits".
std::string PeerText(const std::optional<LineSettings>& peer) {
  if (!peer) return "PC settings unreadable";
  // The pseudo-terminal shows no parity and even parity alike.
  const char* parity = peer->parity == Parity::kNone ? "none/even" : ParityName(peer->parity);
  return "PC at " + std::to_string(peer->baud) + " baud, parity " + parity + ", " +
         std::to_string(peer->stopBits) + " stop bit" + (peer->stopBits == 1 ? "" : "s");
}

}  // namespace

struct Simulator::Impl {
  explicit Impl(Scenario s) : scenario(std::move(s)) {}

  bool StartUp(int port, std::string& error);
  void HangUp();
  void ShutDown();

  const Scenario scenario;
  History history = History::kFull;
  // The serving thread's HangUp changes devicePath and the model while API calls read them, so
  // both are touched only under this lock.
  mutable std::mutex stateMutex;  // model, devicePath
  std::unique_ptr<TargetModel> model;
  TraceLog trace;
  std::unique_ptr<PtyLine> line = std::make_unique<PtyLine>();
  std::string linkPath;
  std::string devicePath;
  int stopPipe[2] = {-1, -1};
  std::unique_ptr<WireIo> io;
  std::thread thread;
  bool running = false;
};

// Steps run in order, and any failure returns false partway through. Start then calls ShutDown,
// which copes with this: it tests the pipe ends for -1, checks that the thread is joinable, and
// skips link removal when either path is empty.
bool Simulator::Impl::StartUp(int port, std::string& error) {
  model = std::make_unique<TargetModel>(scenario);
  model->KeepRecords(history == History::kFull);
  trace.SetHistory(history);
  if (!trace.Open(scenario.traceFile, error)) return false;
  if (::pipe2(stopPipe, O_CLOEXEC) != 0) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  if (!line->Open(error)) return false;
  devicePath = line->DevicePath();
  linkPath = PortLinkPath(port);
  if (!PointPortLink(linkPath, devicePath, error)) return false;

  // WireIo reports n dropped bytes together with the PC's line settings when it can read them.
  // They are logged as "Unheard" with the text from PeerText.
  io = std::make_unique<WireIo>(stopPipe[0], [this](std::size_t n, const std::optional<LineSettings>& peer) {
    trace.AddDropped("Unheard", n, PeerText(peer));
  });
  io->SetLine(line.get());
  io->SetSettings(scenario.line);
  io->SetPacing(scenario.pacing);
  // The Server lives on the serving thread. Its hangUp callback therefore runs HangUp on that
  // thread, which is why HangUp swaps the line through io and not from the API.
  thread = std::thread([this] {
    if (scenario.pacing) UseFinestTimerSlack();
    Server server({scenario, *model, stateMutex, trace, *io, [this] { HangUp(); }});
    server.Run();
  });
  // Set only after the thread exists, so Stop never tries to shut down a start that failed.
  running = true;
  return true;
}

void Simulator::Impl::HangUp() {
  // Runs on the serving thread. The new line is made and linked first, so
  // that a PC which sees the old one vanish finds the new one at once.
  std::string error;
  auto fresh = std::make_unique<PtyLine>();
  // If opening or linking fails, devicePath becomes empty and io gets a null line. The old line is
  // still dropped below.
  const bool opened = fresh->Open(error) && PointPortLink(linkPath, fresh->DevicePath(), error);
  {
    std::lock_guard lock(stateMutex);
    devicePath = opened ? fresh->DevicePath() : std::string();
    model->NoteHangUp();
  }
  // io is switched before the old line is destroyed, so io never holds a pointer to a freed line.
  io->SetLine(opened ? fresh.get() : nullptr);
  line = std::move(fresh);  // closes the old line
}

// The byte written to the stop pipe wakes WireIo, which reads stopPipe[0]. Run then returns on
// kStopped, and the join finishes before the line, link, pipe and io are torn down beneath the
// thread. The write's result is ignored.
void Simulator::Impl::ShutDown() {
  if (stopPipe[1] >= 0) {
    const uint8_t stop = 1;
    (void)!::write(stopPipe[1], &stop, 1);
  }
  if (thread.joinable()) thread.join();
  line->Close();
  // The link is removed only when both paths are known. After a failed HangUp, devicePath is empty
  // and the link is left in place.
  if (!linkPath.empty() && !devicePath.empty()) RemovePortLink(linkPath, devicePath);
  // The ends are reset to -1 so that a later ShutDown does not close them again.
  for (int& fd : stopPipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  io.reset();
  running = false;
}

Simulator::Simulator(Scenario scenario) : impl_(std::make_unique<Impl>(std::move(scenario))) {}

Simulator::~Simulator() { Stop(); }

// Returns 0 on success and -1 otherwise. The reason is copied into *error only when error is not
// null.
int Simulator::Start(int port, std::string* error) {
  std::string why;
  if (impl_->running) {
    why = "already running";
  } else if (impl_->StartUp(port, why)) {
    return 0;
  } else {
    impl_->ShutDown();
  }
  if (error != nullptr) *error = why;
  return -1;
}

void Simulator::Stop() {
  if (impl_->running) impl_->ShutDown();
}

// Ignored while running; the stored value is applied by the next StartUp.
void Simulator::SetHistory(History history) {
  if (!impl_->running) impl_->history = history;
}

std::size_t Simulator::TraceCount() const { return impl_->trace.Count(); }

std::string Simulator::DevicePath() const {
  std::lock_guard lock(impl_->stateMutex);
  return impl_->devicePath;
}

std::string Simulator::LinkPath() const { return impl_->linkPath; }

std::vector<TraceEntry> Simulator::Trace() const { return impl_->trace.Entries(); }

TargetState Simulator::State() const {
  std::lock_guard lock(impl_->stateMutex);
  // Before the first Start there is no model, and a default TargetState is returned.
  if (!impl_->model) return TargetState{};
  return impl_->model->State();
}

bool Simulator::WaitForTrace(std::size_t count, int timeoutMs) const {
  return impl_->trace.WaitFor(count, timeoutMs);
}

}  // namespace zvpsim
