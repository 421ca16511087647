/*
 * Builds the texts shown at the end of an update. ComposeFailureTexts takes a result's message
 * from kResultMessages and, for results that carry detail, appends DetailText. DetailText explains
 * the last step's outcome or the target's major and minor status through kStatusTexts.
 * ComposeFailureTexts also decides whether the numeric codes are shown. SuccessText and
 * ShowsStatusDialog cover the success message and which results get the status dialog.
 */
#include "engine/result_texts.h"

#include <string_view>

#include "engine/update_result.h"

namespace engine {
namespace {

// Major statuses with their own table of minor statuses.
constexpr uint8_t kMajorNotSupported = 1;
// These majors have their own minor texts in kStatusTexts. Any pair not listed there falls to the
// bad-status text.
constexpr uint8_t kMajorDenied = 2;
constexpr uint8_t kMajorSession = 5;
constexpr uint8_t kMajorBusy = 7;
constexpr uint8_t kMajorFlash = 19;

// This text replaces both codes whenever no codes are shown.
constexpr const char* kCodesNotShown = "---";

// A row is found only by an exact match on both major and minor.
struct StatusText {
  uint8_t major;
  uint8_t minor;
  const char* text;
};

// The table is searched linearly. For example, a busy major with a minor below 0xFB finds no row.
constexpr StatusText kStatusTexts[] = {
    {kMajorDenied, 1, "Update denied: Password at Level 1"},
    {kMajorDenied, 2, "Update denied: Password at Level 2"},
    {kMajorDenied, 3, "Update denied: Password at Level 3"},
    {kMajorDenied, 4, "Update denied: Password at Level 4"},
    {kMajorDenied, 5, "Update denied: Read-only privilege"},
    {kMajorDenied, 0xFC, "Update denied: Debug session is active"},
    {kMajorDenied, 0xFD, "Update denied: No write permitted"},
    {kMajorDenied, 0xFE, "Update denied: Keyswitch in write protect"},
    {kMajorDenied, 0xFF, "Update denied: Active OEM protection"},
    {kMajorSession, 0x8F, "Update error: Session already exists"},
    {kMajorSession, 0xCF, "Update error: Device not available"},
    {kMajorSession, 0xEF, "Update error: Programmer is already attached"},
    {kMajorSession, 0xF5, "Update error: Invalid password"},
    {kMajorSession, 0xFE, "Update error: No privilege for attempted request"},
    {kMajorBusy, 0xFB, "Update error: Queue full (0xFB)"},
    {kMajorBusy, 0xFC, "Update error: Queue full (0xFC)"},
    {kMajorBusy, 0xFD, "Update error: Queue full (0xFD)"},
    {kMajorBusy, 0xFE, "Update error: Queue full (0xFE)"},
    {kMajorBusy, 0xFF, "Update error: Queue full (0xFF)"},
    {kMajorFlash, 0xF8, "Update error: Target cannot enter boot mode"},
    {kMajorFlash, 0xFA, "Update error: Bad EMF record checksum"},
    {kMajorFlash, 0xFB, "Update error: FLASH operation timed out"},
    {kMajorFlash, 0xFC, "Update error: FLASH reports busy"},
    {kMajorFlash, 0xFD, "Update error: FLASH rd/wr/ver failed"},
    {kMajorFlash, 0xFE, "Update error: Address outside FLASH memory"},
    {kMajorFlash, 0xFF,
     "Update error: FLASH devices write protected.\n\nMake sure the keyswitch is OFF."},
};

// How a result's message is made.
enum class Kind {
  NoDetail,    // the message alone; codes not shown
  WithDetail,  // the message and the detail text; codes shown
};

// Each row holds a result, whether detail is appended, and the message. A trailing blank line in a
// with-detail message separates it from the detail.
struct ResultMessage {
  UpdateResult result;
  Kind kind;
  const char* text;
};

// A result absent from this table, other than the type mismatch, ends with an empty message.
constexpr ResultMessage kResultMessages[] = {
    {UpdateResult::kAborted, Kind::NoDetail,
     "The firmware update process has been aborted by the user.\n\n"
     "The target device will not function properly until its firmware has been updated "
     "successfully."},
    {UpdateResult::kCancelled, Kind::NoDetail, "The firmware update process has been cancelled by the user."},
    {UpdateResult::kThreadNotStarted, Kind::NoDetail,
     "The operating system is running low on resources. Please try closing some applications and "
     "try again."},
    {UpdateResult::kPortNotOpened, Kind::NoDetail, "The selected COM port is either busy or does not exist."},
    {UpdateResult::kNotConnected, Kind::NoDetail,
     "Cannot connect to the target device. Check the following items:\n"
     "  1. Is target power ON?\n"
     "  2. Have you selected the proper COM port?\n"
     "  3. Is the serial cable connected?\n\n"
     "If so, try changing the COM port settings through the SETTINGS button and try to update the "
     "firmware again."},
    {UpdateResult::kEmfNotOpened, Kind::NoDetail,
     "One or more firmware files are not found or could not be opened."},
    {UpdateResult::kEmfCorrupted, Kind::NoDetail, "One or more firmware files are corrupted."},
    {UpdateResult::kBootRefused, Kind::WithDetail, "Target is unable to enter boot mode.\n\n"},
    {UpdateResult::kTargetTypeUnknown, Kind::WithDetail, "Unable to get target type information.\n\n"},
    {UpdateResult::kBaudChangeFailed, Kind::WithDetail, "Unable to change baudrate on target.\n\n"},
    {UpdateResult::kLogonFailed, Kind::WithDetail, "Unable to logon to target.\n\n"},
    {UpdateResult::kPrivilegeFailed, Kind::WithDetail, "Unable to change privilege level on target.\n\n"},
    {UpdateResult::kPlcStateFailed, Kind::WithDetail, "Unable to set PLC state to STOP/NO-IO.\n\n"},
    {UpdateResult::kFaultTableFailed, Kind::WithDetail, "Unable to clear fault tables on target.\n\n"},
    {UpdateResult::kControlInfoFailed, Kind::WithDetail, "Unable to retrieve target control information.\n\n"},
    {UpdateResult::kProgramNameFailed, Kind::WithDetail,
     "Unable to retrieve control program information from target.\n\n"},
    {UpdateResult::kClearLogicFailed, Kind::WithDetail, "Unable to clear user logic on target.\n\n"},
    {UpdateResult::kEraseFailed, Kind::WithDetail, "Unable to erase FLASH memory on target.\n\n"},
    {UpdateResult::kStoreFailed, Kind::WithDetail, "Unable to store firmware to target.\n\n"},
    {UpdateResult::kGatewayOpenFailed, Kind::WithDetail,
     "Unable to open gateway connection for indirect upgrade.\n\n"},
    {UpdateResult::kGatewayCloseFailed, Kind::WithDetail,
     "Unable to close gateway connection for indirect upgrade.\n\n"},
    {UpdateResult::kZvpParametersFailed, Kind::WithDetail, "Unable to configure ZVP parameters on target.\n\n"},
    {UpdateResult::kFlashParametersFailed, Kind::WithDetail,
     "Unable to configure FLASH parameters on target.\n\n"},
};

}  // namespace

// The checks run in order. A rejected or NACKed last step wins over any status. Major 1 is worded
// by result, and a boot refusal reads as no FLASH update support. Next comes the table, and
// otherwise a generic bad-status text. Example: major 2 with minor 3 gives the Level 3 password
// text.
std::string DetailText(UpdateResult result, ZvpResult lastStepResult, uint8_t major,
                       uint8_t minor) {
  if (lastStepResult == ZvpResult::kRejected) return "Request has been rejected.";
  if (lastStepResult == ZvpResult::kNotAcknowledged) return "Serial comm error: Request has been NACKed.";
  if (major == kMajorNotSupported) {
    return result == UpdateResult::kBootRefused
               ? "Update error: Target device does not support firmware FLASH updates"
               : "Update error: Request not supported by target";
  }
  for (const StatusText& s : kStatusTexts) {
    if (s.major == major && s.minor == minor) return s.text;
  }
  return "Update error: Bad request status";
}

FailureTexts ComposeFailureTexts(const FailureInputs& in) {
  FailureTexts out;
  uint8_t major = in.majorStatus;
  // The mismatch builds its own message from both target names and never shows codes. It has no
  // row in kResultMessages, so the loop below keeps this message.
  if (in.result == UpdateResult::kTargetTypeMismatch) {
    major = 0;
    out.message = "The selected firmware files are not meant for this target device.\n\n"
                  "   EXPECTED: " + in.expectedTarget + "\n" +
                  "        ACTUAL: " + in.actualTarget;
  }
  // Only the matching row changes the message. A NoDetail row also hides the codes.
  for (const ResultMessage& m : kResultMessages) {
    if (m.result != in.result) continue;
    out.message = m.text;
    if (m.kind == Kind::NoDetail) {
      major = 0;
    } else {
      // The detail is chosen from the raw majorStatus, not from the local major.
      out.message += DetailText(in.result, in.lastStepResult, in.majorStatus, in.minorStatus);
    }
  }
  // Example: kLogonFailed with major 5 and minor 0xF5 gives "Unable to logon to target." then
  // "Update error: Invalid password", with codes shown as 5 and 245.
  if (major == 0) {
    out.majorText = out.minorText = kCodesNotShown;
  } else {
    out.codesShown = true;
    out.majorCode = major;
    out.minorCode = in.minorStatus;
    out.majorText = std::to_string(out.majorCode);
    out.minorText = std::to_string(out.minorCode);
  }
  return out;
}

// An empty completion message is replaced by a default power-cycle hint after the headline.
std::string SuccessText(const std::string& completionMessage) {
  return std::string("Firmware Update SUCCESSFUL!!\n\n") +
         (completionMessage.empty() ? "If required, please power-cycle\nor reset the target device."
                                    : completionMessage);
}

// Only kOk and kCpuStateLocked skip the status dialog.
bool ShowsStatusDialog(UpdateResult result) {
  return result != UpdateResult::kOk && result != UpdateResult::kCpuStateLocked;
}

}  // namespace engine
