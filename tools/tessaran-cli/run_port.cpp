/*
 * Platform-independent part of RunPort: it builds the label and turns a failed run's result into a
 * port diagnosis and a detail line through serial.
 */
#include "run_port.h"

#include "engine/update_result.h"
#include "serial/com_route.h"

namespace cli {

std::string RunPort::Label() const { return device_.empty() ? serial::ComLabel(number_) : device_; }

std::optional<serial::PortDiagnosis> RunPort::Diagnose(engine::UpdateResult result) const {
  // Success and abort never blame the port; for other results, kPortNotOpened tells
  // DiagnoseAfterFailure that the port did not open.
  if (result == engine::UpdateResult::kOk || result == engine::UpdateResult::kAborted) return std::nullopt;
  std::optional<serial::PortDiagnosis> d =
      serial::DiagnoseAfterFailure(number_, result == engine::UpdateResult::kPortNotOpened);
  // For a device the user named, the diagnosis reports that path in place of the private COM1
  // link.
  if (d && !device_.empty()) d->device = device_;
  return d;
}

std::string RunPort::DetailFor(const serial::PortDiagnosis& d, engine::UpdateResult result) const {
  return serial::FailureDetail(Label(), d, result == engine::UpdateResult::kPortNotOpened);
}

}  // namespace cli
