// Target preparation: which requests it sends for which release, and the
// result of each failure.
#include "engine_fixture.h"

namespace engine_test {
namespace {

using namespace std::string_literals;

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

const Reply kNamed = Reply::Text("\0\0MAIN\0"s);

class PrepareTargetTest : public EngineTest {
 protected:
  void SetUp() override {
    descriptor.ClearUserLogic = true;
    zvp.DefaultReply("ReturnProgramName", kNamed);
    Attached();
  }
};

TEST_F(PrepareTargetTest, ModuleWithoutPreparationWaitsElevenSecondsAndSendsNothing) {
  descriptor.SkipPreparation = true;
  EXPECT_EQ(Engine().PrepareTarget(), 0);
  EXPECT_THAT(Steps(), ElementsAre("wait 11000"));
}

TEST_F(PrepareTargetTest, WithoutControlInfoNothingIsSent) {
  descriptor.UseRetControlInfo = false;
  EXPECT_EQ(Engine().PrepareTarget(), 0);
  EXPECT_TRUE(Steps().empty());
}

TEST_F(PrepareTargetTest, ClearsUserLogicUnderTheLongerReadTimeout) {
  window.timeouts[2] = 25000;
  EXPECT_EQ(Engine().PrepareTarget(), 0);
  EXPECT_THAT(Steps(), ElementsAre("ReturnControlInfo", "ReturnProgramName", "Logon",
                                   "ChangePrivilegeLevel(4)", "timeout 25000", "ClearTargetLogic",
                                   "timeout 3000", "Logoff"));
  EXPECT_EQ(zvp.comTimeoutMs, 3000);
  // The logon names the program now.
  EXPECT_EQ(Hex(zvp.requests[2].mailbox).substr(20 * 3, 8 * 3 - 1), "4D 41 49 4E 00 00 00 00");
}

TEST_F(PrepareTargetTest, WithoutUserLogicToClearItStopsAfterTheCheck) {
  descriptor.ClearUserLogic = false;
  EXPECT_EQ(Engine().PrepareTarget(), 0);
  EXPECT_THAT(RequestNames(), ElementsAre("ReturnControlInfo"));
}

TEST_F(PrepareTargetTest, AnEmptyProgramNameMeansNothingToClear) {
  zvp.DefaultReply("ReturnProgramName", Reply::Text("\x01\x02\0"s));
  EXPECT_EQ(Engine().PrepareTarget(), 0);
  EXPECT_THAT(RequestNames(), ElementsAre("ReturnControlInfo", "ReturnProgramName"));
}

TEST_F(PrepareTargetTest, TheCpuStateChecksResultIsReturned) {
  zvp.DefaultReply("ReturnControlInfo", ControlInfo(4));
  EXPECT_EQ(Engine().PrepareTarget(), 17);
  EXPECT_THAT(RequestNames(), ElementsAre("ReturnControlInfo"));
}

struct Failure {
  const char* name;
  std::vector<const char*> refused;
  int32_t result;
  std::vector<std::string> sent;
  friend void PrintTo(const Failure& c, std::ostream* os) { *os << c.name; }
};

class PrepareFailureTest : public PrepareTargetTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(PrepareFailureTest, EachRefusalHasItsResult) {
  const Failure& c = GetParam();
  for (const char* request : c.refused) zvp.Reply(request, Reply::Error(5, 0xFE));
  EXPECT_EQ(Engine().PrepareTarget(), c.result);
  EXPECT_THAT(RequestNames(), ElementsAreArray(c.sent));
  EXPECT_EQ(zvp.comTimeoutMs, 3000);  // restored in every case
}

const std::vector<std::string> kAll = {"ReturnControlInfo", "ReturnProgramName", "Logon",
                                       "ChangePrivilegeLevel(4)", "ClearTargetLogic", "Logoff"};

INSTANTIATE_TEST_SUITE_P(
    Refusals, PrepareFailureTest,
    ::testing::Values(
        Failure{"ControlInfo", {"ReturnControlInfo"}, 18, {"ReturnControlInfo"}},
        Failure{"ProgramName", {"ReturnProgramName"}, 19, {"ReturnControlInfo", "ReturnProgramName"}},
        Failure{"Logon", {"Logon"}, 13, {"ReturnControlInfo", "ReturnProgramName", "Logon"}},
        Failure{"Privilege", {"ChangePrivilegeLevel(4)"}, 14,
                {"ReturnControlInfo", "ReturnProgramName", "Logon", "ChangePrivilegeLevel(4)"}},
        Failure{"ClearLogicButLogoffAccepted", {"ClearTargetLogic"}, 20, kAll},
        Failure{"ClearLogicAndLogoff", {"ClearTargetLogic", "Logoff"}, 13, kAll},
        Failure{"LogoffOnly", {"Logoff"}, 13, kAll}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine_test
