#include "sim_session.h"

#include <stdlib.h>

#include <filesystem>

namespace engine_test {

SimSession::SimSession(int port) : port_(port) {
  char pattern[] = "/tmp/tessaran-sim-XXXXXX";
  // mkdtemp fills in the XXXXXX in place; if it fails, dir_ stays empty and Start reports that.
  if (::mkdtemp(pattern) != nullptr) dir_ = pattern;
  ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
}

SimSession::~SimSession() {
  // The target is destroyed before its directory is removed, and the error_code overload keeps
  // remove_all from throwing inside a destructor.
  sim_.reset();
  std::error_code ec;
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
}

std::string SimSession::Start(const zvpsim::Scenario& scenario) {
  // The old target is destroyed before the new one is built, so two targets are never alive at
  // once.
  sim_.reset();
  sim_ = std::make_unique<zvpsim::Simulator>(scenario);
  std::string error;
  // Without a directory the new target is built but never started.
  if (dir_.empty()) return "no temporary directory";
  return sim_->Start(port_, &error) == 0 ? std::string() : error;
}

zvpsim::Fault RecordError(int record, uint8_t major, uint8_t minor) {
  zvpsim::Fault f;
  f.kind = zvpsim::FaultKind::kErrorReply;
  f.request = zvpsim::Request::kStoreRecord;
  f.record = record;
  f.major = major;
  f.minor = minor;
  return f;
}

zvpsim::Scenario RefusedEraseScenario() {
  zvpsim::Scenario s;
  s.faults.push_back(RecordError(1, 19, 0xFE));
  return s;
}

}  // namespace engine_test
