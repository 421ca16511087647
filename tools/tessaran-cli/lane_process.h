// One target of a line, run by this program in a process of its own (the
// library keeps one link per process): `tessaran-cli update --lane ...` with
// its events on one pipe, its other output on another, and its answers
// written to its standard input. It runs in a process group of its own, so
// the terminal's signals reach only the line's process, which passes them on.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace cli {

class LaneProcess {
 public:
  LaneProcess() = default;
  ~LaneProcess();
  LaneProcess(const LaneProcess&) = delete;
  LaneProcess& operator=(const LaneProcess&) = delete;

  // Starts this program with `args` (after the program's name). Empty, or
  // why it could not start.
  std::string Start(const std::vector<std::string>& args);

  // The pipes to poll; -1 once read to their end.
  int EventsFd() const { return events_; }
  int TextFd() const { return text_; }
  // Reads what the pipe has and appends its complete lines to `lines`;
  // closes the pipe at its end.
  void ReadEvents(std::vector<std::string>& lines) { Read(events_, eventsPending_, lines); }
  void ReadText(std::vector<std::string>& lines) { Read(text_, textPending_, lines); }
  bool OutputEnded() const { return events_ < 0 && text_ < 0; }

  // Writes one answer line; false when the process no longer reads.
  bool Answer(const std::string& line);
  void Signal(int signal) const;
  // Waits for the process to end: its exit status, or 128 + the signal.
  int Wait();

 private:
  static void Read(int& fd, std::string& pending, std::vector<std::string>& lines);

  pid_t pid_ = -1;
  int events_ = -1;
  int text_ = -1;
  int answers_ = -1;
  std::string eventsPending_;
  std::string textPending_;
};

// The signals a lane's process holds back from its start until it has set
// its handlers, so that none ends it before then.
void BlockLaneSignals();
// Lets them through again in a lane's process, once it handles them.
void UnblockLaneSignals();

}  // namespace cli
