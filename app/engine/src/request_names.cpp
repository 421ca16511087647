/*
 * Builds the display name of a service request from its template index by a linear search of a
 * fixed table. A Logon-template mailbox whose mode byte marks a logoff is named Logoff instead. An
 * unknown index gives nullptr.
 */
#include "engine/request_names.h"

#include "request_templates.h"

namespace engine {
namespace {

// One table row: a template index and the constant name returned for it.
struct TemplateName {
  int32_t index;
  const char* name;
};

// Logon and Logoff share a template: it is named for the logon here.
constexpr TemplateName kTemplateNames[] = {
    {kZvpParametersTemplate, "SetZvpParameters"},
    {kPrivilegeTemplate, "ChangePrivilegeLevel"},
    {kLogonTemplate, "Logon"},
    {kControlInfoTemplate, "ReturnControlInfo"},
    {kProgramNameTemplate, "ReturnProgramName"},
    {kClearLogicTemplate, "ClearTargetLogic"},
    {kClearFaultTableTemplate1, "ClearFaultTable"},
    {kClearFaultTableTemplate2, "ClearFaultTable"},
    {kBootModeTemplate, "EnterBootMode"},
    {kTargetTypeTemplate, "ReturnTargetType"},
    {kFlashParametersTemplate, "SetFlashParameters"},
    {kTargetBaudTemplate, "ChangeTargetBaud"},
    {kStoreRecordTemplate, "StoreRecord"},
    {kPlcStateTemplate, "SetPlcState"},
    {kOpenGatewayTemplate, "OpenGateway"},
    {kCloseGatewayTemplate, "CloseGateway"},
};

}  // namespace

const char* RequestName(int32_t templateIndex, const uint8_t* mailbox) {
  // This is checked before the table, which would give "Logon" for either use of the shared
  // template. A null mailbox always gets "Logon".
  if (templateIndex == kLogonTemplate && mailbox != nullptr && mailbox[kLogonModeByte] == kLogoffMode) {
    return "Logoff";
  }
  for (const TemplateName& t : kTemplateNames) {
    if (t.index == templateIndex) return t.name;
  }
  return nullptr;
}

}  // namespace engine
