// The level-4 password prompt and its Continue handler.
#include "engine_fixture.h"

#include "engine/update_result.h"

namespace engine_test {
namespace {

using ::testing::ElementsAre;
using engine::MessageBoxButtons;
using engine::MessageBoxIcon;
using engine::MessageBoxRequest;

// The expected boxes are compared whole with ==, so text, caption, buttons and icon must all
// match.
const MessageBoxRequest kIncorrect{"The specified password is incorrect.\nPlease try again ...",
                                   "Incorrect password", MessageBoxButtons::Ok,
                                   MessageBoxIcon::Exclamation};
const MessageBoxRequest kCouldNot{"Could not change privilege level.\nPlease try again ...",
                                  "Error", MessageBoxButtons::Ok, MessageBoxIcon::Exclamation};

class PasswordTest : public EngineTest {
 protected:
  void SetUp() override { Attached(); }
  // A boot request refused with the given status, as AskLevel4Password finds it.
  void BootRefused(uint8_t major = 2, uint8_t minor = 0xFD) {
    zvp.Reply("EnterBootMode", Reply::Error(major, minor));
    ASSERT_EQ(Engine().EnterBootMode(nullptr), engine::ZvpResult::kErrorReply);
    journal.Clear();
    zvp.requests.clear();
  }
};

TEST_F(PasswordTest, OfferedOnlyForNoWritePermittedOnTheDirectPathWithControlInfo) {
  struct Case {
    const char* name;
    bool useControlInfo, indirect;
    Reply refusal;
  };
  // Each case changes one condition of the prompting setup from BootRefused. Every case must give
  // kNoPrompt, with no dialog opened and nothing journaled.
  const Case cases[] = {
      {"WithoutControlInfo", false, false, Reply::Error(2, 0xFD)},
      {"ThroughAGateway", true, true, Reply::Error(2, 0xFD)},
      {"OtherMinor", true, false, Reply::Error(2, 0xFE)},
      {"OtherMajor", true, false, Reply::Error(5, 0xFD)},
      {"NotAnErrorReply", true, false, Reply::Result(3)},
      {"Rejected", true, false, Reply::Result(4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    descriptor.UseRetControlInfo = c.useControlInfo;
    descriptor.IndirectUpgrade = c.indirect;
    zvp.Reply("EnterBootMode", c.refusal);
    // The refusal's status is what the question depends on.
    static_cast<void>(Engine().EnterBootMode(nullptr));
    journal.Clear();
    EXPECT_EQ(Engine().AskLevel4Password(), engine::PasswordOutcome::kNoPrompt);
    EXPECT_EQ(window.passwordDialogs, 0);
    EXPECT_TRUE(Steps().empty());
  }
}

// The journal brackets the dialog with cursor shape 0 before it and shape 2 after it, and the
// cancel is reported as kCancelled.
TEST_F(PasswordTest, CancelGivesThreeWithTheCursorsAroundTheDialog) {
  BootRefused();
  EXPECT_EQ(Engine().AskLevel4Password(), engine::PasswordOutcome::kCancelled);
  EXPECT_THAT(Steps(), ElementsAre("cursor 0", "password dialog", "dialog cancel", "cursor 2"));
}

// The first reply grants level 2 in byte 27, so "GUESS" is refused: a dialog box appears and the
// dialog stays open. The second reply grants level 4, so "SECRET" is accepted and the dialog
// continues.
TEST_F(PasswordTest, AWrongPasswordKeepsTheDialogOpenAndTheRightOneClosesIt) {
  BootRefused();
  window.typedPasswords = {"GUESS", "SECRET"};
  zvp.Reply("ChangePrivilegeLevel(4)", Reply::Ok().Byte(27, 2));
  zvp.Reply("ChangePrivilegeLevel(4)", Reply::Ok().Byte(27, 4));
  EXPECT_EQ(Engine().AskLevel4Password(), engine::PasswordOutcome::kAccepted);
  EXPECT_THAT(window.continueResults,
              ElementsAre(engine::UpdateResult::kPrivilegeFailed, engine::UpdateResult::kOk));
  ASSERT_EQ(window.dialogBoxes.size(), 1u);
  EXPECT_TRUE(window.dialogBoxes[0] == kIncorrect);
  EXPECT_TRUE(window.boxes.empty());  // the box belongs to the password dialog
  EXPECT_THAT(Steps(), ElementsAre("cursor 0", "password dialog", "ChangePrivilegeLevel(4)",
                                   "dialog box Incorrect password", "ChangePrivilegeLevel(4)",
                                   "dialog continue", "cursor 2"));
  // Hex prints each byte as two digits and a space, so offset 20*3 with length 8*3-1 selects
  // mailbox bytes 20 to 27 without the trailing space. These bytes hold the typed password padded
  // with zeros.
  EXPECT_EQ(Hex(zvp.requests[0].mailbox).substr(20 * 3, 8 * 3 - 1), "47 55 45 53 53 00 00 00");
  EXPECT_EQ(Hex(zvp.requests[1].mailbox).substr(20 * 3, 8 * 3 - 1), "53 45 43 52 45 54 00 00");
}

TEST_F(PasswordTest, RefusalsOfTheSubmittedPassword) {
  struct Case {
    const char* name;
    Reply reply;
    MessageBoxRequest box;
  };
  // Both an error reply and a granted level other than 4 give the "incorrect" box; an error reply
  // wins even when byte 27 is 4. A transfer failure, a missing acknowledgement or a rejection
  // gives "could not". All cases return kPrivilegeFailed.
  const Case cases[] = {
      {"OtherLevelGranted", Reply::Ok().Byte(27, 3), kIncorrect},
      {"ErrorReply", Reply::Error(5, 0xF5), kIncorrect},
      {"ErrorReplyEvenWithByte27Four", Reply::Error(5, 0xF5).Byte(27, 4), kIncorrect},
      {"TransferFailure", Reply::Result(3), kCouldNot},
      {"NotAcknowledged", Reply::Result(1), kCouldNot},
      {"Rejected", Reply::Result(4).Byte(27, 4), kCouldNot},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window.dialogBoxes.clear();
    TypedPassword dialog("SECRET", window, journal);
    zvp.Reply("ChangePrivilegeLevel(4)", c.reply);
    EXPECT_EQ(Engine().SubmitLevel4Password(dialog), engine::UpdateResult::kPrivilegeFailed);
    ASSERT_EQ(window.dialogBoxes.size(), 1u);
    EXPECT_TRUE(window.dialogBoxes[0] == c.box) << window.dialogBoxes[0].text;
    // The refused password is not kept: the next request offers none.
    ASSERT_EQ(Engine().ChangePrivilegeLevel(4, nullptr), engine::ZvpResult::kSuccess);
    EXPECT_EQ(Hex(LastRequest().mailbox).substr(20 * 3, 8 * 3 - 1), "00 00 00 00 00 00 00 00");
  }
}

// After an accepted password, a later level-4 request from the engine carries the same password in
// bytes 20 to 27.
TEST_F(PasswordTest, AnAcceptedPasswordIsOfferedAgainUntilTheNextConnection) {
  TypedPassword dialog("SECRET", window, journal);
  zvp.Reply("ChangePrivilegeLevel(4)", Reply::Ok().Byte(27, 4));
  ASSERT_EQ(Engine().SubmitLevel4Password(dialog), engine::UpdateResult::kOk);
  ASSERT_EQ(Engine().ChangePrivilegeLevel(4, nullptr), engine::ZvpResult::kSuccess);
  EXPECT_EQ(Hex(LastRequest().mailbox).substr(20 * 3, 8 * 3 - 1), "53 45 43 52 45 54 00 00");
}

}  // namespace
}  // namespace engine_test
