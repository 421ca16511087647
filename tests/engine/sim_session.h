// The stand-in target on COM<port> of a private ports folder: for the
// session's life XDG_CONFIG_HOME points at a fresh temporary directory, so
// tests never touch the user's own port links.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "zvpsim/simulator.h"

namespace engine_test {

class SimSession {
 public:
  explicit SimSession(int port);
  // Stops the target and removes the directory.
  ~SimSession();
  SimSession(const SimSession&) = delete;
  SimSession& operator=(const SimSession&) = delete;

  // Starts a target with `scenario`, replacing one that runs. Empty, or why
  // it could not start.
  std::string Start(const zvpsim::Scenario& scenario);
  // Stops and forgets the target.
  void Reset() { sim_.reset(); }

  zvpsim::Simulator* operator->() { return sim_.get(); }
  const std::string& Dir() const { return dir_; }

 private:
  int port_;
  std::string dir_;
  std::unique_ptr<zvpsim::Simulator> sim_;
};

// The error answer (major, minor) to the StoreRecord of record `record`
// (from 1: the first is the erase).
zvpsim::Fault RecordError(int record, uint8_t major, uint8_t minor);
// A target that refuses the erase (the first record) with major 19, minor 0xFE.
zvpsim::Scenario RefusedEraseScenario();

}  // namespace engine_test
