// The failure display's message and code texts for every kind of result.
#include <gtest/gtest.h>

#include "engine/result_texts.h"

namespace engine {
namespace {

// The six FailureInputs values, in order, are the update result, the step result, the major and
// minor status, and the expected and actual target type, as the mismatch case shows.
struct Case {
  const char* name;
  FailureInputs in;
  const char* message;
  const char* major;
  const char* minor;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ResultTexts : public ::testing::TestWithParam<Case> {};

TEST_P(ResultTexts, ComposesMessageAndCodes) {
  const Case& c = GetParam();
  const FailureTexts t = ComposeFailureTexts(c.in);
  // All three texts are checked on every case, so a right message with wrong codes still fails.
  EXPECT_EQ(t.message, c.message);
  EXPECT_EQ(t.majorText, c.major);
  EXPECT_EQ(t.minorText, c.minor);
}

// Codes print in decimal (0xF5 as "245") and show "---" when the major is 0 and for the mismatch
// and abort cases. The step result wins over the minor: 5/0xF5 reads "Invalid password" on success
// but "Request has been rejected." when rejected. Unknown codes such as 19/249 or major 3 fall
// back to "Bad request status". A result outside the table gives an empty message but keeps its
// codes, and the locked CPU has no message at all.
INSTANTIATE_TEST_SUITE_P(
    Results, ResultTexts,
    ::testing::Values(
        Case{"EraseWriteProtected",
             {UpdateResult::kEraseFailed, ZvpResult::kSuccess, 19, 255, "", ""},
             "Unable to erase FLASH memory on target.\n\nUpdate error: FLASH devices write "
             "protected.\n\nMake sure the keyswitch is OFF.",
             "19",
             "255"},
        Case{"PrivilegeNacked",
             {UpdateResult::kPrivilegeFailed, ZvpResult::kNotAcknowledged, 0, 0, "", ""},
             "Unable to change privilege level on target.\n\nSerial comm error: Request has been "
             "NACKed.",
             "---",
             "---"},
        Case{"StoreUnknownMinor",
             {UpdateResult::kStoreFailed, ZvpResult::kSuccess, 19, 249, "", ""},
             "Unable to store firmware to target.\n\nUpdate error: Bad request status",
             "19",
             "249"},
        Case{"BootNotSupported",
             {UpdateResult::kBootRefused, ZvpResult::kSuccess, 1, 7, "", ""},
             "Target is unable to enter boot mode.\n\nUpdate error: Target device does not support "
             "firmware FLASH updates",
             "1",
             "7"},
        Case{"TypeNotSupported",
             {UpdateResult::kTargetTypeUnknown, ZvpResult::kSuccess, 1, 0, "", ""},
             "Unable to get target type information.\n\nUpdate error: Request not supported by "
             "target",
             "1",
             "0"},
        Case{"BootPasswordLevel4",
             {UpdateResult::kBootRefused, ZvpResult::kSuccess, 2, 4, "", ""},
             "Target is unable to enter boot mode.\n\nUpdate denied: Password at Level 4",
             "2",
             "4"},
        Case{"Rejected",
             {UpdateResult::kLogonFailed, ZvpResult::kRejected, 5, 0xF5, "", ""},
             "Unable to logon to target.\n\nRequest has been rejected.",
             "5",
             "245"},
        Case{"InvalidPassword",
             {UpdateResult::kLogonFailed, ZvpResult::kSuccess, 5, 0xF5, "", ""},
             "Unable to logon to target.\n\nUpdate error: Invalid password",
             "5",
             "245"},
        Case{"QueueFull",
             {UpdateResult::kFaultTableFailed, ZvpResult::kSuccess, 7, 0xFB, "", ""},
             "Unable to clear fault tables on target.\n\nUpdate error: Queue full (0xFB)",
             "7",
             "251"},
        Case{"OtherMajor",
             {UpdateResult::kZvpParametersFailed, ZvpResult::kSuccess, 3, 1, "", ""},
             "Unable to configure ZVP parameters on target.\n\nUpdate error: Bad request status",
             "3",
             "1"},
        Case{"TransferFailureWithoutStatus",
             {UpdateResult::kTargetTypeUnknown, ZvpResult::kFailure, 0, 0, "", ""},
             "Unable to get target type information.\n\nUpdate error: Bad request status",
             "---",
             "---"},
        Case{"Mismatch",
             {UpdateResult::kTargetTypeMismatch, ZvpResult::kSuccess, 19, 255, "47QMX618",
              "47QMX619"},
             "The selected firmware files are not meant for this target device.\n\n   EXPECTED: "
             "47QMX618\n        ACTUAL: 47QMX619",
             "---",
             "---"},
        Case{"AbortHidesStaleStatus",
             {UpdateResult::kAborted, ZvpResult::kSuccess, 19, 250, "", ""},
             "The firmware update process has been aborted by the user.\n\nThe target device will "
             "not function properly until its firmware has been updated successfully.",
             "---",
             "---"},
        Case{"PortBusy",
             {UpdateResult::kPortNotOpened, ZvpResult::kFailure, 0, 0, "", ""},
             "The selected COM port is either busy or does not exist.",
             "---",
             "---"},
        Case{"CorruptFiles",
             {UpdateResult::kEmfCorrupted, ZvpResult::kSuccess, 0, 0, "", ""},
             "One or more firmware files are corrupted.",
             "---",
             "---"},
        Case{"OutsideTheTable",
             {static_cast<UpdateResult>(99), ZvpResult::kSuccess, 19, 250, "", ""},
             "",
             "19",
             "250"},
        Case{"CpuLockedHasNoMessage",
             {UpdateResult::kCpuStateLocked, ZvpResult::kSuccess, 0, 0, "", ""},
             "",
             "---",
             "---"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResultTexts, SuccessTextCarriesTheCompletionMessageOrTheAdvice) {
  // An empty completion text gives the default power-cycle advice; a nonempty one takes its place.
  // The caller appends kAnotherDeviceQuestion.
  EXPECT_EQ(SuccessText("") + kAnotherDeviceQuestion,
            "Firmware Update SUCCESSFUL!!\n\nIf required, please power-cycle\nor reset the target "
            "device.\n\nWould you like to update another device?");
  EXPECT_EQ(SuccessText("Cycle power on rack 2.") + kAnotherDeviceQuestion,
            "Firmware Update SUCCESSFUL!!\n\nCycle power on rack 2.\n\nWould you like to update "
            "another device?");
}

TEST(ResultTexts, StatusDialogForEveryFailureButTheLockedCpu) {
  // Success and the locked CPU are the two results that show no status dialog.
  EXPECT_FALSE(ShowsStatusDialog(UpdateResult::kOk));
  EXPECT_FALSE(ShowsStatusDialog(UpdateResult::kCpuStateLocked));
  // Each of these result codes must show the status dialog.
  for (int32_t code : {2, 3, 4, 5, 6, 7, 8, 9, 16, 18, 26}) {
    EXPECT_TRUE(ShowsStatusDialog(static_cast<UpdateResult>(code))) << code;
  }
}

}  // namespace
}  // namespace engine
