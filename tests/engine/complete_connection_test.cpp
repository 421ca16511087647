// The connection completion: which boot entry, the target type check and
// when the baud rate is changed.
#include "engine_fixture.h"

namespace engine_test {
namespace {

using ::testing::ElementsAre;

class CompleteConnectionTest : public EngineTest {
 protected:
  void SetUp() override { Attached(); }
};

TEST_F(CompleteConnectionTest, DirectTargetAlreadyInBootModeIsReady) {
  EXPECT_EQ(Engine().CompleteConnection(), 0);
  EXPECT_THAT(Steps(), ElementsAre("SetFlashParameters", "ReturnTargetType"));
  EXPECT_TRUE(Engine().IsAttached());
}

TEST_F(CompleteConnectionTest, IndirectUpgradeGoesThroughTheGatewayAndNeverChangesBaud) {
  descriptor.IndirectUpgrade = true;
  descriptor.CanChangeBaud = true;
  settings.UpdateBaudText = "115200";
  EXPECT_EQ(Engine().CompleteConnection(), 0);
  EXPECT_THAT(Steps(), ElementsAre("ReturnControlInfo", "OpenGateway", "EnterBootMode", "wait 2000",
                                   "ReturnTargetType"));
  EXPECT_EQ(zvp.requests.back().msgType, 'M');  // the type is asked through the gateway
  EXPECT_EQ(Engine().BaudRate(), 19200u);
}

TEST_F(CompleteConnectionTest, ABootEntryFailureIsReturnedBeforeTheTypeCheck) {
  zvp.Reply("SetFlashParameters", Reply::Error(1, 0));
  zvp.Reply("SetZvpParameters", Reply::Result(3));
  EXPECT_EQ(Engine().CompleteConnection(), 25);
  EXPECT_TRUE(journal.Only("ReturnTargetType").empty());
}

TEST_F(CompleteConnectionTest, TargetTypeCheck) {
  struct Case {
    const char* name;
    const char* expected;  // the release's Target
    Reply reply;
    uint8_t typeMajor, typeMinor;
    int32_t result;
    const char* targetType;
    int answers = 1;  // how often the reply is given
  };
  const Case cases[] = {
      {"Equal", "DEMO-CPU", Reply::Text("DEMO-CPU"), 0, 0, 0, "DEMO-CPU"},
      {"EqualIgnoringCase", "Demo-Cpu", Reply::Text("dEMO-cpu"), 0, 0, 0, "dEMO-cpu"},
      {"Different", "DEMO-CPU", Reply::Text("OTHER"), 0, 0, 11, "OTHER"},
      {"LongerIsDifferent", "DEMO-CPU", Reply::Text("DEMO-CPU2"), 0, 0, 11, "DEMO-CPU2"},
      {"RequestFails", "DEMO-CPU", Reply::Result(3), 0, 0, 10, ""},
      {"RequestRejected", "DEMO-CPU", Reply::Result(4), 0, 0, 10, ""},
      {"UnknownRequestMeansExpected", "DEMO-CPU", Reply::Error(1, 0), 0, 0, 0, "DEMO-CPU"},
      {"BusyToTheEnd", "DEMO-CPU", Reply::Busy(), 0, 0, 10, "", 4},
      {"BusyThenAnswered", "DEMO-CPU", Reply::Busy(), 0, 0, 0, "DEMO-CPU", 3},
      {"Denied", "DEMO-CPU", Reply::Error(2, 5), 0, 0, 10, ""},
      {"NoPrivilege", "DEMO-CPU", Reply::Error(5, 0xFE), 0, 0, 10, ""},
      {"RenamedCpu", "47QMX618", Reply::Text("47qmx619"), 0x10, 0x25, 0, "47QMX618"},
      {"RenamedTextFromAnotherCpu", "47QMX618", Reply::Text("47QMX619"), 0x10, 0x26, 11,
       "47QMX619"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    descriptor.Target = c.expected;
    zvp.Reply("ReturnControlInfo", ControlInfo(2, c.typeMajor, c.typeMinor));
    ASSERT_EQ(Engine().ReturnControlInfo(), 0);
    zvp.Reply("ReturnTargetType", c.reply, c.answers);
    EXPECT_EQ(Engine().CheckTargetType(), c.result);
    EXPECT_EQ(Engine().TargetType(), c.targetType);
  }
}

TEST_F(CompleteConnectionTest, ATypeMismatchEndsTheConnectionWithEleven) {
  zvp.DefaultReply("ReturnTargetType", Reply::Text("OTHER"));
  descriptor.CanChangeBaud = true;
  EXPECT_EQ(Engine().CompleteConnection(), 11);
  EXPECT_TRUE(journal.Only("open").empty());  // no baud change
}

TEST_F(CompleteConnectionTest, BaudChangesOnlyWhenAllowedAndDifferent) {
  zvp.answeringBauds.insert(38400);
  struct Case {
    const char* name;
    bool canChange;
    const char* updateBaud;
    bool changes;
  };
  for (const Case& c : {Case{"Allowed", true, "38400", true}, Case{"NotAllowed", false, "38400", false},
                        Case{"SameRate", true, "19200", false}}) {
    SCOPED_TRACE(c.name);
    descriptor.CanChangeBaud = c.canChange;
    settings.UpdateBaudText = c.updateBaud;
    journal.Clear();
    EXPECT_EQ(Engine().CompleteConnection(), 0);
    EXPECT_EQ(journal.Only("ChangeTargetBaud").size(), c.changes ? 1u : 0u);
    EXPECT_EQ(Engine().BaudRate(), c.changes ? 38400u : 19200u);
    if (c.changes) {
      Engine().CloseLink();
      Attached(19200);
    }
  }
}

TEST_F(CompleteConnectionTest, ABaudChangeFailureIsReturned) {
  descriptor.CanChangeBaud = true;
  zvp.Reply("ChangeTargetBaud", Reply::Error(1, 0));
  EXPECT_EQ(Engine().CompleteConnection(), 12);
}

}  // namespace
}  // namespace engine_test
