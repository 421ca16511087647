#include "sim_session.h"

#include <stdlib.h>

#include <filesystem>

namespace engine_test {

SimSession::SimSession(int port) : port_(port) {
  char pattern[] = "/tmp/tessaran-sim-XXXXXX";
  if (::mkdtemp(pattern) != nullptr) dir_ = pattern;
  ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
}

SimSession::~SimSession() {
  sim_.reset();
  std::error_code ec;
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
}

std::string SimSession::Start(const zvpsim::Scenario& scenario) {
  sim_.reset();
  sim_ = std::make_unique<zvpsim::Simulator>(scenario);
  std::string error;
  if (dir_.empty()) return "no temporary directory";
  return sim_->Start(port_, &error) == 0 ? std::string() : error;
}

zvpsim::Scenario RefusedEraseScenario() {
  zvpsim::Scenario s;
  zvpsim::Fault f;
  f.kind = zvpsim::FaultKind::kErrorReply;
  f.request = zvpsim::Request::kStoreRecord;
  f.record = 1;
  f.major = 19;
  f.minor = 0xFE;
  s.faults.push_back(f);
  return s;
}

}  // namespace engine_test
