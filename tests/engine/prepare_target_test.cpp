// Target preparation: which requests it sends for which release, and the
// result of each failure.
#include "engine_fixture.h"

namespace engine_test {
namespace {

using namespace std::string_literals;

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// A program-name reply as a text reply with two bytes before the name. The logon in
// ClearsUserLogic then carries "MAIN", while "\x01\x02\0" gives an empty name.
const Reply kNamed = Reply::Text("\0\0MAIN\0"s);

class PrepareTargetTest : public EngineTest {
 protected:
  // Each test starts attached, with user-logic clearing switched on and a named program as the
  // default reply. Tests switch features off before calling PrepareTarget.
  void SetUp() override {
    descriptor.ClearUserLogic = true;
    zvp.DefaultReply("ReturnProgramName", kNamed);
    Attached();
  }
};

// With SkipPreparation set, the engine's only step is an 11000 ms wait; no request is sent.
TEST_F(PrepareTargetTest, ModuleWithoutPreparationWaitsElevenSecondsAndSendsNothing) {
  descriptor.SkipPreparation = true;
  EXPECT_EQ(Engine().PrepareTarget(), engine::UpdateResult::kOk);
  EXPECT_THAT(Steps(), ElementsAre("wait 11000"));
}

TEST_F(PrepareTargetTest, WithoutControlInfoNothingIsSent) {
  descriptor.UseRetControlInfo = false;
  EXPECT_EQ(Engine().PrepareTarget(), engine::UpdateResult::kOk);
  EXPECT_TRUE(Steps().empty());
}

// The timeout at index 2 is applied only around ClearTargetLogic. The timeout is then set back to
// 3000, the value the fake reported as previous, before the Logoff is sent.
TEST_F(PrepareTargetTest, ClearsUserLogicUnderTheLongerReadTimeout) {
  window.timeouts[2] = 25000;
  EXPECT_EQ(Engine().PrepareTarget(), engine::UpdateResult::kOk);
  EXPECT_THAT(Steps(), ElementsAre("ReturnControlInfo", "ReturnProgramName", "Logon",
                                   "ChangePrivilegeLevel(4)", "timeout 25000", "ClearTargetLogic",
                                   "timeout 3000", "Logoff"));
  EXPECT_EQ(zvp.comTimeoutMs, 3000);
  // The logon names the program now.
  EXPECT_EQ(Hex(zvp.requests[2].mailbox).substr(20 * 3, 8 * 3 - 1), "4D 41 49 4E 00 00 00 00");
}

TEST_F(PrepareTargetTest, WithoutUserLogicToClearItStopsAfterTheCheck) {
  descriptor.ClearUserLogic = false;
  EXPECT_EQ(Engine().PrepareTarget(), engine::UpdateResult::kOk);
  EXPECT_THAT(RequestNames(), ElementsAre("ReturnControlInfo"));
}

TEST_F(PrepareTargetTest, AnEmptyProgramNameMeansNothingToClear) {
  zvp.DefaultReply("ReturnProgramName", Reply::Text("\x01\x02\0"s));
  EXPECT_EQ(Engine().PrepareTarget(), engine::UpdateResult::kOk);
  EXPECT_THAT(RequestNames(), ElementsAre("ReturnControlInfo", "ReturnProgramName"));
}

// With this control-info reply the state check returns kCpuStateLocked, and preparation sends
// nothing after ReturnControlInfo.
TEST_F(PrepareTargetTest, TheCpuStateChecksResultIsReturned) {
  zvp.DefaultReply("ReturnControlInfo", ControlInfo(4));
  EXPECT_EQ(Engine().PrepareTarget(), engine::UpdateResult::kCpuStateLocked);
  EXPECT_THAT(RequestNames(), ElementsAre("ReturnControlInfo"));
}

// One refusal scenario: the requests that get an error reply, the expected result, and the exact
// list of requests sent. PrintTo prints only the name, so a failing case is easy to identify.
struct Failure {
  const char* name;
  std::vector<const char*> refused;
  engine::UpdateResult result;
  std::vector<std::string> sent;
  friend void PrintTo(const Failure& c, std::ostream* os) { *os << c.name; }
};

class PrepareFailureTest : public PrepareTargetTest, public ::testing::WithParamInterface<Failure> {};

// Each named request gets one queued error reply 5/0xFE, while every other request gets the
// fixture's default reply.
TEST_P(PrepareFailureTest, EachRefusalHasItsResult) {
  const Failure& c = GetParam();
  for (const char* request : c.refused) zvp.Reply(request, Reply::Error(5, 0xFE));
  EXPECT_EQ(Engine().PrepareTarget(), c.result);
  EXPECT_THAT(RequestNames(), ElementsAreArray(c.sent));
  EXPECT_EQ(zvp.comTimeoutMs, 3000);  // restored in every case
}

const std::vector<std::string> kAll = {"ReturnControlInfo", "ReturnProgramName", "Logon",
                                       "ChangePrivilegeLevel(4)", "ClearTargetLogic", "Logoff"};

// A refused ClearTargetLogic still leads to a Logoff. When the Logoff fails as well, the result is
// kLogonFailed rather than kClearLogicFailed, the same result a failed Logoff gives on its own.
// The final lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Refusals, PrepareFailureTest,
    ::testing::Values(Failure{.name = "ControlInfo",
                              .refused = {"ReturnControlInfo"},
                              .result = engine::UpdateResult::kControlInfoFailed,
                              .sent = {"ReturnControlInfo"}},
                      Failure{.name = "ProgramName",
                              .refused = {"ReturnProgramName"},
                              .result = engine::UpdateResult::kProgramNameFailed,
                              .sent = {"ReturnControlInfo", "ReturnProgramName"}},
                      Failure{.name = "Logon",
                              .refused = {"Logon"},
                              .result = engine::UpdateResult::kLogonFailed,
                              .sent = {"ReturnControlInfo", "ReturnProgramName", "Logon"}},
                      Failure{.name = "Privilege",
                              .refused = {"ChangePrivilegeLevel(4)"},
                              .result = engine::UpdateResult::kPrivilegeFailed,
                              .sent = {"ReturnControlInfo", "ReturnProgramName", "Logon",
                                       "ChangePrivilegeLevel(4)"}},
                      Failure{.name = "ClearLogicButLogoffAccepted",
                              .refused = {"ClearTargetLogic"},
                              .result = engine::UpdateResult::kClearLogicFailed,
                              .sent = kAll},
                      Failure{.name = "ClearLogicAndLogoff",
                              .refused = {"ClearTargetLogic", "Logoff"},
                              .result = engine::UpdateResult::kLogonFailed,
                              .sent = kAll},
                      Failure{.name = "LogoffOnly",
                              .refused = {"Logoff"},
                              .result = engine::UpdateResult::kLogonFailed,
                              .sent = kAll}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine_test
