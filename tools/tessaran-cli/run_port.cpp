#include "run_port.h"

#include "engine/update_result.h"
#include "serial/com_route.h"

namespace cli {

std::string RunPort::Label() const { return device_.empty() ? serial::ComLabel(number_) : device_; }

std::optional<serial::PortDiagnosis> RunPort::Diagnose(int32_t result) const {
  if (result == engine::kResultOk || result == engine::kResultAborted) return std::nullopt;
  std::optional<serial::PortDiagnosis> d =
      serial::DiagnoseAfterFailure(number_, result == engine::kResultPortNotOpened);
  if (d && !device_.empty()) d->device = device_;
  return d;
}

std::string RunPort::DetailFor(const serial::PortDiagnosis& d, int32_t result) const {
  return serial::FailureDetail(Label(), d, result == engine::kResultPortNotOpened);
}

}  // namespace cli
