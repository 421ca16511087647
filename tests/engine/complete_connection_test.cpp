// The connection completion: which boot entry, the target type check and
// when the baud rate is changed.
#include "engine_fixture.h"

namespace engine_test {
namespace {

using ::testing::ElementsAre;

// Attached() with no argument leaves the link at 19200, which the BaudRate checks below rely on.
class CompleteConnectionTest : public EngineTest {
 protected:
  void SetUp() override { Attached(); }
};

// With the default descriptor, an accepted SetFlashParameters is the whole boot entry. Only the
// type check follows, and no baud change happens.
TEST_F(CompleteConnectionTest, DirectTargetAlreadyInBootModeIsReady) {
  EXPECT_EQ(Engine().CompleteConnection(), engine::UpdateResult::kOk);
  EXPECT_THAT(Steps(), ElementsAre("SetFlashParameters", "ReturnTargetType"));
  EXPECT_TRUE(Peer().IsAttached());
}

// The indirect path reads control info, opens the gateway and enters boot mode, followed by its
// 2000 ms wait. The baud rate stays at 19200 even though a change is allowed and the update rate
// differs.
TEST_F(CompleteConnectionTest, IndirectUpgradeGoesThroughTheGatewayAndNeverChangesBaud) {
  descriptor.IndirectUpgrade = true;
  descriptor.CanChangeBaud = true;
  settings.UpdateBaudText = "115200";
  EXPECT_EQ(Engine().CompleteConnection(), engine::UpdateResult::kOk);
  EXPECT_THAT(Steps(), ElementsAre("ReturnControlInfo", "OpenGateway", "EnterBootMode", "wait 2000",
                                   "ReturnTargetType"));
  EXPECT_EQ(zvp.requests.back().msgType, 'M');  // the type is asked through the gateway
  EXPECT_EQ(Engine().BaudRate(), 19200u);
}

// SetFlashParameters is rejected with an error reply, so SetZvpParameters is sent instead. Its
// result 3 becomes kZvpParametersFailed, and ReturnTargetType is never sent.
TEST_F(CompleteConnectionTest, ABootEntryFailureIsReturnedBeforeTheTypeCheck) {
  zvp.Reply("SetFlashParameters", Reply::Error(1, 0));
  zvp.Reply("SetZvpParameters", Reply::Result(3));
  EXPECT_EQ(Engine().CompleteConnection(), engine::UpdateResult::kZvpParametersFailed);
  EXPECT_TRUE(journal.Only("ReturnTargetType").empty());
}

TEST_F(CompleteConnectionTest, TargetTypeCheck) {
  struct Case {
    const char* name;
    const char* expected;  // the release's Target
    Reply reply;
    uint8_t typeMajor;
    uint8_t typeMinor;
    engine::UpdateResult result;
    const char* targetType;
    int answers = 1;  // how often the reply is given
  };
  // The matching rules these cases fix are as follows. The comparison ignores case but not length.
  // An unknown-request error means the expected type is taken. Result 3, result 4, busy through
  // all four sends, or an error reply gives kTargetTypeUnknown and an empty TargetType. With type
  // bytes 0x10/0x25, a differing reply is accepted and TargetType reports the expected text; with
  // 0x10/0x26 it is a mismatch.
  const Case cases[] = {
      {.name = "Equal",
       .expected = "DEMO-CPU",
       .reply = Reply::Text("DEMO-CPU"),
       .typeMajor = 0,
       .typeMinor = 0,
       .result = engine::UpdateResult::kOk,
       .targetType = "DEMO-CPU"},
      {.name = "EqualIgnoringCase",
       .expected = "Demo-Cpu",
       .reply = Reply::Text("dEMO-cpu"),
       .typeMajor = 0,
       .typeMinor = 0,
       .result = engine::UpdateResult::kOk,
       .targetType = "dEMO-cpu"},
      {.name = "Different",
       .expected = "DEMO-CPU",
       .reply = Reply::Text("OTHER"),
       .typeMajor = 0,
       .typeMinor = 0,
       .result = engine::UpdateResult::kTargetTypeMismatch,
       .targetType = "OTHER"},
      {.name = "LongerIsDifferent",
       .expected = "DEMO-CPU",
       .reply = Reply::Text("DEMO-CPU2"),
       .typeMajor = 0,
       .typeMinor = 0,
       .result = engine::UpdateResult::kTargetTypeMismatch,
       .targetType = "DEMO-CPU2"},
      {.name = "RequestFails",
       .expected = "DEMO-CPU",
       .reply = Reply::Result(3),
       .typeMajor = 0,
       .typeMinor = 0,
       .result = engine::UpdateResult::kTargetTypeUnknown,
       .targetType = ""},
      {.name = "RequestRejected",
       .expected = "DEMO-CPU",
       .reply = Reply::Result(4),
       .typeMajor = 0,
       .typeMinor = 0,
       .result = engine::UpdateResult::kTargetTypeUnknown,
       .targetType = ""},
      {.name = "UnknownRequestMeansExpected",
       .expected = "DEMO-CPU",
       .reply = Reply::Error(1, 0),
       .typeMajor = 0,
       .typeMinor = 0,
       .result = engine::UpdateResult::kOk,
       .targetType = "DEMO-CPU"},
      {.name = "BusyToTheEnd",
       .expected = "DEMO-CPU",
       .reply = Reply::Busy(),
       .typeMajor = 0,
       .typeMinor = 0,
       .result = engine::UpdateResult::kTargetTypeUnknown,
       .targetType = "",
       .answers = 4},
      {.name = "BusyThenAnswered",
       .expected = "DEMO-CPU",
       .reply = Reply::Busy(),
       .typeMajor = 0,
       .typeMinor = 0,
       .result = engine::UpdateResult::kOk,
       .targetType = "DEMO-CPU",
       .answers = 3},
      {.name = "Denied",
       .expected = "DEMO-CPU",
       .reply = Reply::Error(2, 5),
       .typeMajor = 0,
       .typeMinor = 0,
       .result = engine::UpdateResult::kTargetTypeUnknown,
       .targetType = ""},
      {.name = "NoPrivilege",
       .expected = "DEMO-CPU",
       .reply = Reply::Error(5, 0xFE),
       .typeMajor = 0,
       .typeMinor = 0,
       .result = engine::UpdateResult::kTargetTypeUnknown,
       .targetType = ""},
      {.name = "RenamedCpu",
       .expected = "47QMX618",
       .reply = Reply::Text("47qmx619"),
       .typeMajor = 0x10,
       .typeMinor = 0x25,
       .result = engine::UpdateResult::kOk,
       .targetType = "47QMX618"},
      {.name = "RenamedTextFromAnotherCpu",
       .expected = "47QMX618",
       .reply = Reply::Text("47QMX619"),
       .typeMajor = 0x10,
       .typeMinor = 0x26,
       .result = engine::UpdateResult::kTargetTypeMismatch,
       .targetType = "47QMX619"},
  };
  // One engine runs every case, so each pass rewrites the expected target and the control info.
  // ReturnControlInfo must run before CheckTargetType because the two type bytes it loads decide
  // the renamed-CPU cases.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    descriptor.Target = c.expected;
    zvp.Reply("ReturnControlInfo", ControlInfo(2, c.typeMajor, c.typeMinor));
    ASSERT_EQ(Engine().ReturnControlInfo(), engine::ZvpResult::kSuccess);
    // For the busy cases, answers counts the busy replies. Four use up every send, while three
    // leave the fourth send to the default reply.
    zvp.Reply("ReturnTargetType", c.reply, c.answers);
    EXPECT_EQ(Engine().CheckTargetType(), c.result);
    EXPECT_EQ(Engine().TargetType(), c.targetType);
  }
}

TEST_F(CompleteConnectionTest, ATypeMismatchEndsTheConnectionWithEleven) {
  // DefaultReply answers every ReturnTargetType with OTHER, whichever attempt asks.
  zvp.DefaultReply("ReturnTargetType", Reply::Text("OTHER"));
  descriptor.CanChangeBaud = true;
  EXPECT_EQ(Engine().CompleteConnection(), engine::UpdateResult::kTargetTypeMismatch);
  // The mismatch ends the completion before the baud-change step, even with CanChangeBaud set.
  EXPECT_TRUE(journal.Only("open").empty());  // no baud change
}

TEST_F(CompleteConnectionTest, BaudChangesOnlyWhenAllowedAndDifferent) {
  // Lets the target answer at 38400 so the allowed change can succeed.
  zvp.answeringBauds.insert(38400);
  struct Case {
    const char* name;
    bool canChange;
    const char* updateBaud;
    bool changes;
  };
  // The baud changes only when CanChangeBaud is set and the update rate differs from the current
  // 19200.
  for (const Case& c :
       {Case{.name = "Allowed", .canChange = true, .updateBaud = "38400", .changes = true},
        Case{.name = "NotAllowed", .canChange = false, .updateBaud = "38400", .changes = false},
        Case{.name = "SameRate", .canChange = true, .updateBaud = "19200", .changes = false}}) {
    SCOPED_TRACE(c.name);
    descriptor.CanChangeBaud = c.canChange;
    settings.UpdateBaudText = c.updateBaud;
    journal.Clear();
    EXPECT_EQ(Engine().CompleteConnection(), engine::UpdateResult::kOk);
    EXPECT_EQ(journal.Only("ChangeTargetBaud").size(), c.changes ? 1u : 0u);
    EXPECT_EQ(Engine().BaudRate(), c.changes ? 38400u : 19200u);
    // A change leaves the link at 38400. Closing and reattaching at 19200 gives the next case the
    // same starting point.
    if (c.changes) {
      ASSERT_EQ(Engine().CloseLink(), engine::ZvpResult::kSuccess);
      Attached(19200);
    }
  }
}

// The kBaudChangeFailed from the rate change is returned by the completion unchanged.
TEST_F(CompleteConnectionTest, ABaudChangeFailureIsReturned) {
  descriptor.CanChangeBaud = true;
  zvp.Reply("ChangeTargetBaud", Reply::Error(1, 0));
  EXPECT_EQ(Engine().CompleteConnection(), engine::UpdateResult::kBaudChangeFailed);
}

}  // namespace
}  // namespace engine_test
