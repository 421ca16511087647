#include "run_port.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "engine/update_result.h"
#include "port_name.h"
#include "serial/com_route.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

// The device stands as COM1 in the private folder.
constexpr int32_t kPrivateComNumber = 1;
constexpr const char* kPrivateFolderPattern = "/tessaran-port-XXXXXX";

std::string TemporaryRoot() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
}

}  // namespace

RunPort::~RunPort() { Release(); }

std::string RunPort::Prepare(int32_t number, const std::string& device) {
  number_ = number;
  device_ = device;
  if (device_.empty()) return {};
  std::error_code ec;
  const std::string target = fs::absolute(device_, ec).string();
  std::string pattern = TemporaryRoot() + kPrivateFolderPattern;
  if (::mkdtemp(pattern.data()) == nullptr) return "Cannot make a ports folder in " + TemporaryRoot();
  privateFolder_ = pattern;
  number_ = kPrivateComNumber;
  const std::string link = privateFolder_ + "/" + serial::ComName(number_);
  if (::symlink(target.c_str(), link.c_str()) != 0) {
    Release();
    return "Cannot make a ports folder in " + TemporaryRoot();
  }
  // Read by the library at every open of the link.
  ::setenv(zvp::kPortsDirVariable, privateFolder_.c_str(), 1);
  return {};
}

void RunPort::Release() {
  if (privateFolder_.empty()) return;
  std::error_code ec;
  fs::remove_all(privateFolder_, ec);
  privateFolder_.clear();
}

std::string RunPort::Label() const { return device_.empty() ? serial::ComLabel(number_) : device_; }

std::optional<serial::PortDiagnosis> RunPort::Diagnose(engine::UpdateResult result) const {
  if (result == engine::UpdateResult::kOk || result == engine::UpdateResult::kAborted) return std::nullopt;
  std::optional<serial::PortDiagnosis> d =
      serial::DiagnoseAfterFailure(number_, result == engine::UpdateResult::kPortNotOpened);
  if (d && !device_.empty()) d->device = device_;
  return d;
}

std::string RunPort::DetailFor(const serial::PortDiagnosis& d, engine::UpdateResult result) const {
  return serial::FailureDetail(Label(), d, result == engine::UpdateResult::kPortNotOpened);
}

}  // namespace cli
