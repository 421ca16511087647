// A device the user named reaches the library as COM1 of a private ports
// folder, made for the run and removed at its end.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "port_name.h"
#include "run_port.h"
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

}  // namespace cli
