// Moving an attached link to the update baud rate: the order of link
// operations and the result of each failure.
#include "engine_fixture.h"

namespace engine_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Every test here starts attached at 19200, with an update rate of 38400 and a target that answers
// at both rates.
class ChangeLinkBaudTest : public EngineTest {
 protected:
  void SetUp() override {
    settings.UpdateBaudText = "38400";
    zvp.answeringBauds = {19200, 38400};
    Attached(19200);
  }
};

// Reading of the expected steps: close, then probe the port at 38400, close, reopen and reattach
// at 19200, and tell the target the new rate. Finally close, open at 38400 and attach again.
TEST_F(ChangeLinkBaudTest, From19200To38400) {
  EXPECT_EQ(Engine().ChangeLinkBaud(), engine::UpdateResult::kOk);
  EXPECT_THAT(Steps(), ElementsAre("close", "open 38400", "close", "open 19200", "attach",
                                   "ChangeTargetBaud", "close", "open 38400", "attach"));
  EXPECT_EQ(zvp.requests[0].mailbox[19], 7);  // the target is told 38400
  EXPECT_EQ(Engine().BaudRate(), 38400u);
  EXPECT_EQ(zvp.openBaud, 38400u);
  EXPECT_TRUE(Peer().IsAttached());
}

// The port probe walks down the rate table from the update baud until an open succeeds. Here
// 115200 and 57600 are refused and 38400 opens, so the change proceeds at 38400 and byte 19
// matches the first test.
TEST_F(ChangeLinkBaudTest, TakesTheFastestRateThePortAcceptsBelowTheUpdateBaud) {
  settings.UpdateBaudText = "115200";
  zvp.refusedBauds = {115200, 57600};
  EXPECT_EQ(Engine().ChangeLinkBaud(), engine::UpdateResult::kOk);
  EXPECT_THAT(journal.Only("open"), ElementsAre("open 115200 refused", "open 57600 refused",
                                                "open 38400", "open 19200", "open 38400"));
  EXPECT_EQ(zvp.requests[0].mailbox[19], 7);
}

// One failing scenario. It lists the rates the port refuses and the queued attach results (0
// attaches, 3 fails, as the cases show). It also sets whether ChangeTargetBaud gets an error
// reply, and holds the expected result and the full step list.
struct Failure {
  const char* name;
  std::set<uint32_t> refused;
  std::deque<int32_t> attaches;
  bool targetRefuses;
  engine::UpdateResult result;
  std::vector<std::string> steps;
  friend void PrintTo(const Failure& c, std::ostream* os) { *os << c.name; }
};

class ChangeLinkBaudFailureTest : public ChangeLinkBaudTest,
                                  public ::testing::WithParamInterface<Failure> {};

// The step list is compared in full, so it also proves that nothing runs after the failing step.
TEST_P(ChangeLinkBaudFailureTest, EndsWithTheFailingStepsResult) {
  const Failure& c = GetParam();
  zvp.refusedBauds = c.refused;
  zvp.attachResults = c.attaches;
  if (c.targetRefuses) zvp.Reply("ChangeTargetBaud", Reply::Error(1, 0));
  EXPECT_EQ(Engine().ChangeLinkBaud(), c.result);
  EXPECT_THAT(Steps(), ElementsAreArray(c.steps));
}

// Covers every rate from 38400 down, so the probe finds no rate that opens.
const std::set<uint32_t> kEveryRate = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400};

// Each case stops at a different stage. The probe stops with no open rate, skipping the reopen at
// 19200. A reattach at 19200 can fail. The target can reject the change, and the attach at the new
// rate can fail after the first attach ({0, 3}).
INSTANTIATE_TEST_SUITE_P(
    Failures, ChangeLinkBaudFailureTest,
    ::testing::Values(
        Failure{.name = "NoRateOpens",
                .refused = kEveryRate,
                .attaches = {},
                .targetRefuses = false,
                .result = engine::UpdateResult::kPortNotOpened,
                .steps = {"close", "open 38400 refused", "open 19200 refused", "open 9600 refused",
                          "open 4800 refused", "open 2400 refused", "open 1200 refused",
                          "open 600 refused", "open 300 refused"}},
        Failure{.name = "ReattachAtTheOldRateFails",
                .refused = {},
                .attaches = {3},
                .targetRefuses = false,
                .result = engine::UpdateResult::kNotConnected,
                .steps = {"close", "open 38400", "close", "open 19200", "attach failed"}},
        Failure{
            .name = "TargetRefusesTheChange",
            .refused = {},
            .attaches = {},
            .targetRefuses = true,
            .result = engine::UpdateResult::kBaudChangeFailed,
            .steps = {"close", "open 38400", "close", "open 19200", "attach", "ChangeTargetBaud"}},
        Failure{.name = "AttachAtTheNewRateFails",
                .refused = {},
                .attaches = {0, 3},
                .targetRefuses = false,
                .result = engine::UpdateResult::kNotConnected,
                .steps = {"close", "open 38400", "close", "open 19200", "attach",
                          "ChangeTargetBaud", "close", "open 38400", "attach failed"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The probe at 38400 succeeds, so only the reopen at 19200 is refused. The change ends there with
// kPortNotOpened and no attach.
TEST_F(ChangeLinkBaudTest, PortRefusingTheOldRateOnReopenGivesFive) {
  zvp.refusedBauds = {19200};
  EXPECT_EQ(Engine().ChangeLinkBaud(), engine::UpdateResult::kPortNotOpened);
  EXPECT_THAT(Steps(), ElementsAre("close", "open 38400", "close", "open 19200 refused"));
}

// The counter lets the first open at 38400 (the probe) through and refuses only the second, the
// final open at the new rate.
TEST_F(ChangeLinkBaudTest, PortRefusingTheNewRateOnTheFinalOpenGivesFive) {
  int opensAt38400 = 0;
  zvp.refuseOpen = [&](uint32_t baud) { return baud == 38400 && ++opensAt38400 == 2; };
  EXPECT_EQ(Engine().ChangeLinkBaud(), engine::UpdateResult::kPortNotOpened);
  EXPECT_THAT(Steps(), ElementsAre("close", "open 38400", "close", "open 19200", "attach",
                                   "ChangeTargetBaud", "close", "open 38400 refused"));
}

}  // namespace
}  // namespace engine_test
