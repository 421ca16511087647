// What the engine takes from the replies, and only on success.
#include "engine_fixture.h"

namespace engine_test {
namespace {

using namespace std::string_literals;

// Every test starts with the engine already attached, so each one sends only the request it is
// about.
class RepliesTest : public EngineTest {
 protected:
  void SetUp() override { Attached(); }
};

TEST_F(RepliesTest, ControlInfoGivesTypeBytesAndTheStateFromTheHighNibble) {
  Reply info = ControlInfo(0, 0x10, 0x25);
  // Byte 31 is set by hand after the reply is built; 0x3F gives state 3, which shows the state
  // comes from the high nibble alone.
  info.mailbox[31] = 0x3F;  // state 3; the low nibble is not part of it
  zvp.Reply("ReturnControlInfo", info);
  EXPECT_EQ(Engine().ReturnControlInfo(), engine::ZvpResult::kSuccess);
  EXPECT_EQ(Engine().CpuTypeMajor(), 0x10);
  EXPECT_EQ(Engine().CpuTypeMinor(), 0x25);
  EXPECT_EQ(Engine().CpuState(), 3);
}

TEST_F(RepliesTest, ControlInfoIsKeptWhenTheRequestFails) {
  zvp.Reply("ReturnControlInfo", ControlInfo(6, 12, 0x18));
  ASSERT_EQ(Engine().ReturnControlInfo(), engine::ZvpResult::kSuccess);
  // Covers an error reply and three transfer results (1, 3 and 4, which the target type test maps
  // to not acknowledged, failure and rejected); byte 31 is 0x40, so a state wrongly taken from a
  // failed reply would read 4 instead of 6.
  for (Reply failure : {Reply::Error(5, 0xFE), Reply::Result(1), Reply::Result(3), Reply::Result(4)}) {
    failure.mailbox[31] = 0x40;
    zvp.Reply("ReturnControlInfo", failure);
    // The engine's return value is the reply's result run through ToZvpResult, while the earlier
    // state and type bytes stay.
    EXPECT_EQ(Engine().ReturnControlInfo(), engine::ToZvpResult(failure.result));
    EXPECT_EQ(Engine().CpuState(), 6);
    EXPECT_EQ(Engine().CpuTypeMajor(), 12);
    EXPECT_EQ(Engine().CpuTypeMinor(), 0x18);
  }
}

TEST_F(RepliesTest, ControlInfoWithoutTypeBytesReadsNoStaleBufferContents) {
  // The transfer buffer is filled with 0xEE first, so any byte read beyond the nine received would
  // show up as 0xEE.
  std::fill_n(Peer().TransferBuffer(), 16, 0xEE);
  Reply shortText = Reply::TextBytes({1, 2, 3, 4, 5, 6, 7, 8, 12});  // no byte 9
  shortText.mailbox[31] = 0x20;
  zvp.Reply("ReturnControlInfo", shortText);
  ASSERT_EQ(Engine().ReturnControlInfo(), engine::ZvpResult::kSuccess);
  // The ninth text byte, 12, becomes the major type; since no tenth byte arrives, the minor type
  // must be 0 rather than the stale 0xEE.
  EXPECT_EQ(Engine().CpuTypeMajor(), 12);
  EXPECT_EQ(Engine().CpuTypeMinor(), 0);
}

// The name starts after the first two text bytes and runs to a zero byte, is cut to 19 characters,
// or ends at the received length if no zero byte comes; text shorter than two bytes gives an empty
// name.
TEST_F(RepliesTest, ProgramNameForms) {
  struct Case {
    const char* name;
    std::string text;
    const char* programName;
  };
  const Case cases[] = {
      {.name = "Named", .text = "\x05\x06PUMPS\0junk"s, .programName = "PUMPS"},
      {.name = "EmptyAfterTwoBytes", .text = "\x05\x06\0MORE"s, .programName = ""},
      {.name = "TwentyCharactersCutToNineteen",
       .text = "\0\0ABCDEFGHIJKLMNOPQRSTUVWXYZ\0"s,
       .programName = "ABCDEFGHIJKLMNOPQRS"},
      {.name = "NoZeroByteEndsAtTheReceivedLength", .text = "\0\0XYZ"s, .programName = "XYZ"},
      {.name = "TextShorterThanTwoBytes", .text = "\x01"s, .programName = ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case refills the buffer with 'Q' so that a name read past the received text would pick
    // up Q characters.
    std::fill_n(Peer().TransferBuffer(), 64, 'Q');  // stale bytes must not show
    zvp.Reply("ReturnProgramName", Reply::Text(c.text));
    ASSERT_EQ(Engine().ReturnProgramName(), engine::ZvpResult::kSuccess);
    EXPECT_STREQ(Engine().ProgramName(), c.programName);
  }
}

TEST_F(RepliesTest, ProgramNameIsKeptWhenTheRequestFails) {
  zvp.Reply("ReturnProgramName", Reply::Text("\0\0MAIN\0"s));
  ASSERT_EQ(Engine().ReturnProgramName(), engine::ZvpResult::kSuccess);
  zvp.Reply("ReturnProgramName", Reply::Error(5, 0xFE));
  EXPECT_EQ(Engine().ReturnProgramName(), engine::ZvpResult::kErrorReply);
  EXPECT_STREQ(Engine().ProgramName(), "MAIN");
}

// On success the status comes from mailbox byte 20 and the clock records one 2000 ms wait; on an
// error reply the status pointer is left alone, no wait happens, and the major and minor status
// come from the error.
TEST_F(RepliesTest, BootStatusAndTheTwoSecondWaitOnlyOnSuccess) {
  zvp.Reply("EnterBootMode", Reply::Ok().Byte(20, 5));
  uint8_t status = 0xEE;
  EXPECT_EQ(Engine().EnterBootMode(&status), engine::ZvpResult::kSuccess);
  EXPECT_EQ(status, 5);
  EXPECT_EQ(clock.waits, std::vector<int32_t>{2000});

  clock.waits.clear();
  status = 0xEE;
  Reply refused = Reply::Error(19, 0xF8);
  // Byte 20 is zeroed so that a status wrongly read from the refused reply would show as 0 instead
  // of the 0xEE put there before.
  refused.mailbox[20] = 0;
  zvp.Reply("EnterBootMode", refused);
  EXPECT_EQ(Engine().EnterBootMode(&status), engine::ZvpResult::kErrorReply);
  EXPECT_EQ(status, 0xEE);
  EXPECT_TRUE(clock.waits.empty());
  EXPECT_EQ(Engine().MajorStatus(), 19);
  EXPECT_EQ(Engine().MinorStatus(), 0xF8);
}

// A text reply is read up to a zero byte or its length; a mailbox reply is read from byte 18 for
// at most 14 bytes or up to a zero byte. An error of 1/0x01 counts as success and gives kTarget,
// while every other failure leaves the type empty and returns its own result.
TEST_F(RepliesTest, TargetTypeForms) {
  struct Case {
    const char* name;
    Reply reply;
    engine::ZvpResult result;
    std::string targetType;
  };
  Reply inMailbox = Reply::Ok();
  const char type14[] = "ABCDEFGHIJKLMN";
  std::copy(type14, type14 + 14, inMailbox.mailbox.begin() + 18);
  Reply shortInMailbox = Reply::Ok();
  const char shortType[] = "IOM-16";
  std::copy(shortType, shortType + 7, shortInMailbox.mailbox.begin() + 18);
  // "IOM-16" plus its zero byte fill bytes 18 to 24, so the 'X' at byte 26 lies past the end and
  // must not appear.
  shortInMailbox.mailbox[26] = 'X';  // after the zero byte: not part of it
  const Case cases[] = {
      {.name = "TextReply",
       .reply = Reply::Text("47QMX618\0pad"s),
       .result = engine::ZvpResult::kSuccess,
       .targetType = "47QMX618"},
      {.name = "TextReplyWithoutZeroByte",
       .reply = Reply::Text("47QMX618"),
       .result = engine::ZvpResult::kSuccess,
       .targetType = "47QMX618"},
      {.name = "TextReplyOfLengthZero",
       .reply = Reply::Text(std::string()),
       .result = engine::ZvpResult::kSuccess,
       .targetType = ""},
      {.name = "MailboxWithZeroByte",
       .reply = shortInMailbox,
       .result = engine::ZvpResult::kSuccess,
       .targetType = "IOM-16"},
      {.name = "MailboxFullFourteen",
       .reply = inMailbox,
       .result = engine::ZvpResult::kSuccess,
       .targetType = "ABCDEFGHIJKLMN"},
      {.name = "NotSupportedMeansTheExpectedType",
       .reply = Reply::Error(1, 0x01),
       .result = engine::ZvpResult::kSuccess,
       .targetType = kTarget},
      {.name = "OtherErrorReplyStands",
       .reply = Reply::Error(19, 0xF8),
       .result = engine::ZvpResult::kErrorReply,
       .targetType = ""},
      {.name = "TransferFailure",
       .reply = Reply::Result(3),
       .result = engine::ZvpResult::kFailure,
       .targetType = ""},
      {.name = "NotAcknowledged",
       .reply = Reply::Result(1),
       .result = engine::ZvpResult::kNotAcknowledged,
       .targetType = ""},
      {.name = "Rejected",
       .reply = Reply::Result(4),
       .result = engine::ZvpResult::kRejected,
       .targetType = ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::fill_n(Peer().TransferBuffer(), 64, 'Q');
    zvp.Reply("ReturnTargetType", c.reply);
    EXPECT_EQ(Engine().ReturnTargetType(), c.result);
    EXPECT_EQ(Engine().TargetType(), c.targetType);
  }
}

// A major 1 error with minor 0x02 still returns success to the caller, but LastStepResult and both
// status codes keep the error reply.
TEST_F(RepliesTest, ErrorReplyToTargetTypeKeepsItsStatus) {
  zvp.Reply("ReturnTargetType", Reply::Error(1, 0x02));
  EXPECT_EQ(Engine().ReturnTargetType(), engine::ZvpResult::kSuccess);
  EXPECT_EQ(Engine().LastStepResult(), engine::ZvpResult::kErrorReply);
  EXPECT_EQ(Engine().MajorStatus(), 1);
  EXPECT_EQ(Engine().MinorStatus(), 2);
}

// Byte 27 goes to the out-pointer even when the reply is an error, and a null pointer is accepted.
TEST_F(RepliesTest, GrantedLevelIsTakenFromByte27AlsoAfterAnErrorReply) {
  uint8_t granted = 0xEE;
  zvp.Reply("ChangePrivilegeLevel(4)", Reply::Ok().Byte(27, 4));
  EXPECT_EQ(Engine().ChangePrivilegeLevel(4, &granted), engine::ZvpResult::kSuccess);
  EXPECT_EQ(granted, 4);
  zvp.Reply("ChangePrivilegeLevel(4)", Reply::Error(5, 0xF5).Byte(27, 1));
  EXPECT_EQ(Engine().ChangePrivilegeLevel(4, &granted), engine::ZvpResult::kErrorReply);
  EXPECT_EQ(granted, 1);
  EXPECT_EQ(Engine().ChangePrivilegeLevel(4, nullptr),
            engine::ZvpResult::kSuccess);  // no pointer, no harm
}

// A failed open leaves no gateway, a successful one keeps the first four of the eight text bytes
// as its handle, a failed close keeps it open, and a close with nothing open sends no request: two
// opens and two closes make the four requests counted at the end.
TEST_F(RepliesTest, GatewayHandleIsTheFirstFourBytesOfTheReplyText) {
  zvp.Reply("OpenGateway", Reply::Error(5, 0xCF));
  EXPECT_EQ(Engine().OpenGateway(), engine::ZvpResult::kErrorReply);
  EXPECT_FALSE(Peer().GatewayOpen());

  zvp.Reply("OpenGateway", Reply::TextBytes({0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}));
  EXPECT_EQ(Engine().OpenGateway(), engine::ZvpResult::kSuccess);
  EXPECT_TRUE(Peer().GatewayOpen());
  EXPECT_EQ(Peer().GatewayHandle(), (std::array<uint8_t, 4>{1, 2, 3, 4}));

  zvp.Reply("CloseGateway", Reply::Error(5, 0x8F));
  EXPECT_EQ(Engine().CloseGateway(), engine::ZvpResult::kErrorReply);
  EXPECT_TRUE(Peer().GatewayOpen());
  EXPECT_EQ(Engine().CloseGateway(), engine::ZvpResult::kSuccess);
  EXPECT_FALSE(Peer().GatewayOpen());
  EXPECT_EQ(Engine().CloseGateway(), engine::ZvpResult::kSuccess);
  EXPECT_EQ(zvp.requests.size(), 4u);
}

// Status is reset on each request, so the successful Logoff clears the 5/0xEF left by the failed
// Logon to 0/0.
TEST_F(RepliesTest, StatusAlwaysDescribesTheLastRequest) {
  zvp.Reply("Logon", Reply::Error(5, 0xEF));
  EXPECT_EQ(Engine().Logon(), engine::ZvpResult::kErrorReply);
  EXPECT_EQ(Engine().LastStepResult(), engine::ZvpResult::kErrorReply);
  EXPECT_EQ(Engine().MajorStatus(), 5);
  EXPECT_EQ(Engine().MinorStatus(), 0xEF);
  EXPECT_EQ(Engine().Logoff(), engine::ZvpResult::kSuccess);
  EXPECT_EQ(Engine().LastStepResult(), engine::ZvpResult::kSuccess);
  EXPECT_EQ(Engine().MajorStatus(), 0);
  EXPECT_EQ(Engine().MinorStatus(), 0);
  zvp.Reply("ClearTargetLogic", Reply::Result(1));
  EXPECT_EQ(Engine().ClearTargetLogic(), engine::ZvpResult::kNotAcknowledged);
  EXPECT_EQ(Engine().LastStepResult(), engine::ZvpResult::kNotAcknowledged);
}

}  // namespace
}  // namespace engine_test
