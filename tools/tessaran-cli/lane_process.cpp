/*
 * Starts a copy of this same program as a child in its own process group, wired to three pipes:
 * answers to its stdin, events from its stdout, other text from its stderr. The parent keeps the
 * opposite ends, splits what it reads into complete lines, writes answers, and reaps the child in
 * Wait or the destructor. Lane signals stay blocked across the fork, so the child starts with them
 * held back.
 */
#include "lane_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace cli {
namespace {

constexpr const char* kSelfPath = "/proc/self/exe";

sigset_t LaneSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGUSR1}) sigaddset(&set, s);
  return set;
}

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

std::string ThisProgram() {
  char path[PATH_MAX];
  // readlink writes no terminating null, so the string is built from its n bytes.
  const ssize_t n = ::readlink(kSelfPath, path, sizeof path - 1);
  if (n <= 0) return {};
  return std::string(path, static_cast<std::size_t>(n));
}

}  // namespace

void BlockLaneSignals() {
  const sigset_t set = LaneSignals();
  sigprocmask(SIG_BLOCK, &set, nullptr);
}

void UnblockLaneSignals() {
  const sigset_t set = LaneSignals();
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

LaneProcess::~LaneProcess() {
  CloseFd(events_);
  CloseFd(text_);
  CloseFd(answers_);
  if (pid_ > 0) Wait();
}

std::string LaneProcess::Start(const std::vector<std::string>& args) {
  const std::string program = ThisProgram();
  if (program.empty()) return "Cannot find this program to start a target's update";
  int events[2], text[2], answers[2];
  // O_CLOEXEC keeps every pipe end out of the exec'd program except the three dup2 copies, which
  // do not inherit the flag.
  if (::pipe2(events, O_CLOEXEC) != 0) return "Cannot make a pipe for a target's update";
  if (::pipe2(text, O_CLOEXEC) != 0) {
    ::close(events[0]);
    ::close(events[1]);
    return "Cannot make a pipe for a target's update";
  }
  if (::pipe2(answers, O_CLOEXEC) != 0) {
    for (int fd : {events[0], events[1], text[0], text[1]}) ::close(fd);
    return "Cannot make a pipe for a target's update";
  }
  // Built before the fork: the child only calls what is safe after it.
  std::vector<std::string> copies = args;
  std::vector<char*> argv;
  std::string name = program;
  argv.push_back(name.data());
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  const sigset_t held = LaneSignals();
  sigset_t previous;
  // The child inherits this mask through fork and execv, so the signals stay blocked in the new
  // program until it unblocks them.
  sigprocmask(SIG_BLOCK, &held, &previous);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);
    ::dup2(answers[0], STDIN_FILENO);
    ::dup2(events[1], STDOUT_FILENO);
    ::dup2(text[1], STDERR_FILENO);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  // The parent closes the child's ends so that each pipe reports end of input once the child's
  // copies are closed.
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  for (int fd : {events[1], text[1], answers[0]}) ::close(fd);
  if (pid < 0) {
    for (int fd : {events[0], text[0], answers[1]}) ::close(fd);
    return "Cannot start a process for a target's update";
  }
  pid_ = pid;
  events_ = events[0];
  text_ = text[0];
  answers_ = answers[1];
  return {};
}

void LaneProcess::Read(int& fd, std::string& pending, std::vector<std::string>& lines) {
  if (fd < 0) return;
  char buffer[4096];
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  // An interrupted read is left for the next poll to retry.
  if (n < 0 && errno == EINTR) return;
  // At end or error, a last line with no newline is still delivered, and fd becomes -1 for
  // OutputEnded.
  if (n <= 0) {
    if (!pending.empty()) lines.push_back(pending);
    pending.clear();
    CloseFd(fd);
    return;
  }
  pending.append(buffer, static_cast<std::size_t>(n));
  // Pending "a\nb\nc" yields "a" and "b" and keeps "c" for the next read.
  for (std::size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
    lines.push_back(pending.substr(0, end));
    pending.erase(0, end + 1);
  }
}

bool LaneProcess::Answer(const std::string& line) {
  std::size_t done = 0;
  while (answers_ >= 0 && done < line.size()) {
    const ssize_t n = ::write(answers_, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return done == line.size();
}

void LaneProcess::Signal(int signal) const {
  if (pid_ > 0) ::kill(pid_, signal);
}

int LaneProcess::Wait() {
  if (pid_ <= 0) return -1;
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0) {
    if (errno != EINTR) {
      pid_ = -1;
      return -1;
    }
  }
  pid_ = -1;
  CloseFd(answers_);
  // A child ended by SIGTERM (15) yields 143.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace cli
