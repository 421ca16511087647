/*
 * Maps each Request value to the spelling that scenarios and traces use. RequestName looks up by
 * value and RequestByName looks up by name with letter case ignored; both scan the same table in
 * order and stop at the first match.
 */
#include "request_names.h"

#include <array>

#include "text_fields.h"

namespace zvpsim {

namespace {

struct NamedRequest {
  Request request;
  const char* name;
};

// Because kUnknown is in the table, RequestByName("unknown") yields Request::kUnknown rather than
// nullopt.
constexpr std::array<NamedRequest, 18> kNames = {{
    {Request::kAttach, "Attach"},
    {Request::kSetZvpParameters, "SetZvpParameters"},
    {Request::kChangePrivilegeLevel, "ChangePrivilegeLevel"},
    {Request::kLogon, "Logon"},
    {Request::kLogoff, "Logoff"},
    {Request::kReturnControlInfo, "ReturnControlInfo"},
    {Request::kReturnProgramName, "ReturnProgramName"},
    {Request::kClearTargetLogic, "ClearTargetLogic"},
    {Request::kEnterBootMode, "EnterBootMode"},
    {Request::kReturnTargetType, "ReturnTargetType"},
    {Request::kSetFlashParameters, "SetFlashParameters"},
    {Request::kChangeTargetBaud, "ChangeTargetBaud"},
    {Request::kStoreRecord, "StoreRecord"},
    {Request::kClearFaultTable, "ClearFaultTable"},
    {Request::kSetPlcState, "SetPlcState"},
    {Request::kOpenGateway, "OpenGateway"},
    {Request::kCloseGateway, "CloseGateway"},
    {Request::kUnknown, "Unknown"},
}};

}  // namespace

const char* RequestName(Request request) {
  for (const NamedRequest& n : kNames) {
    if (n.request == request) return n.name;
  }
  // Reached only for a value missing from kNames.
  return "Unknown";
}

std::optional<Request> RequestByName(std::string_view name) {
  for (const NamedRequest& n : kNames) {
    if (text::EqualsIgnoreCase(name, n.name)) return n.request;
  }
  return std::nullopt;
}

}  // namespace zvpsim
