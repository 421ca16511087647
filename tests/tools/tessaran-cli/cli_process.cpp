/*
 * Starts tessaran-cli as a child process for a test and collects what it printed and how it ended.
 * RunCli sets up two pipes or a pseudo-terminal, Start forks and wires the child's standard
 * streams to them, and ExecCli replaces the child with the program. The parent polls the reading
 * ends, appends each chunk to the outcome, and after every round fires the setup's steps in order,
 * each once, when its condition on the output so far holds. Once every reading end is closed,
 * waitpid gives the exit code.
 */
#include "cli_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace cli_test {
namespace {

// Builds a null-terminated argv with TESSARAN_CLI as argv[0], from writable copies because execv
// takes char*. execv returns only on failure, and then _exit(127) becomes the outcome's exit code.
[[noreturn]] void ExecCli(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string program = TESSARAN_CLI;
  argv.push_back(program.data());
  std::vector<std::string> copies = args;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  ::_exit(127);
}

// The child's side: standard streams on pipes, or on the terminal `slave`
// as its controlling terminal in a session of its own.
pid_t Start(const std::vector<std::string>& args, int out[2], int err[2], const char* slave) {
  // The parent gets the child's pid, or -1 if fork failed, and returns at once.
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  // Only the test holds the reading ends: closing them must reach the program.
  for (int fd : {out[0], err[0]}) {
    if (fd >= 0) ::close(fd);
  }
  // setsid drops the inherited controlling terminal, which TIOCSCTTY needs before it can make the
  // slave the new one.
  if (slave != nullptr) {
    ::setsid();
    const int tty = ::open(slave, O_RDWR);
    if (tty < 0) ::_exit(126);
    ::ioctl(tty, TIOCSCTTY, 0);
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::dup2(tty, fd);
  } else {
    // Input from /dev/null reads as empty at once, so the program finds no terminal and no typed
    // answer.
    const int devNull = ::open("/dev/null", O_RDONLY);
    ::dup2(devNull, STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
  }
  ExecCli(args);
}

}  // namespace

ProcessOutcome RunCli(const std::vector<std::string>& args, RunSetup setup) {
  ProcessOutcome outcome;
  int out[2] = {-1, -1}, err[2] = {-1, -1};
  std::string slave;
  if (setup.onTerminal) {
    // O_NOCTTY keeps the master from becoming this process's own terminal. In this mode err stays
    // at -1, poll skips that slot, and all of the terminal's text lands in out.
    out[0] = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (out[0] < 0 || ::grantpt(out[0]) != 0 || ::unlockpt(out[0]) != 0) return outcome;
    slave = ::ptsname(out[0]);
  } else if (::pipe(out) != 0 || ::pipe(err) != 0) {
    return outcome;
  }
  const pid_t pid = Start(args, out, err, setup.onTerminal ? slave.c_str() : nullptr);
  // The child now holds the only write ends, so reads reach end of file when it exits; if they
  // stayed open here, the loop would never end.
  if (!setup.onTerminal) {
    ::close(out[1]);
    ::close(err[1]);
  }
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::size_t nextStep = 0;
  char buffer[4096];
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    if (::poll(fds, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      // POLLHUP and POLLERR are read too, so a hung-up end gives a 0 or failing read and is closed
      // instead of being polled forever.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        continue;
      }
      (i == 0 ? outcome.out : outcome.err).append(buffer, static_cast<std::size_t>(n));
    }
    // nextStep moves past a step before its actions run, so each step fires at most once, and
    // several may fire in one round if their conditions already hold.
    while (nextStep < setup.steps.size() && setup.steps[nextStep].when(outcome)) {
      const Step& step = setup.steps[nextStep++];
      if (step.also) step.also();
      if (!step.type.empty() && setup.onTerminal && fds[0].fd >= 0) {
        if (::write(fds[0].fd, step.type.data(), step.type.size()) < 0) break;
      }
      // Closing the only reading end of the pipe makes the child's later writes fail; closing the
      // master hangs up the child's terminal.
      if (step.closeOutput && fds[0].fd >= 0) {
        ::close(fds[0].fd);
        fds[0].fd = -1;
      }
      if (step.signal != 0) ::kill(pid, step.signal);
    }
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A signal gives 128 plus its number, so SIGINT (2) gives 130.
  outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return outcome;
}

ProcessOutcome RunCli(const std::vector<std::string>& args,
                      std::function<bool(const std::string& outSoFar)> interruptWhen) {
  RunSetup setup;
  // An empty interruptWhen adds no step; otherwise it adds a single SIGINT step that looks only at
  // standard output.
  if (interruptWhen) {
    setup.steps.push_back(
        SignalWhen([interruptWhen](const ProcessOutcome& o) { return interruptWhen(o.out); }, SIGINT));
  }
  return RunCli(args, std::move(setup));
}

}  // namespace cli_test
