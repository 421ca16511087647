// Boot entry, directly and through a gateway: order of steps, waits and
// the result of every branch.
#include <functional>

#include "engine_fixture.h"

namespace engine_test {
namespace {

using ::testing::ElementsAreArray;
using Steps_ = std::vector<std::string>;

struct BootCase {
  const char* name;
  std::function<void(FakeZvp&, FakeWindow&)> script;
  int32_t result;
  Steps_ steps;
  friend void PrintTo(const BootCase& c, std::ostream* os) { *os << c.name; }
};

std::string Name(const ::testing::TestParamInfo<BootCase>& info) { return info.param.name; }

// ---------------------------------------------------------------------------
// Direct boot entry. Unless a case says otherwise the target is not in boot
// mode at first (its first FLASH parameters are refused) and takes the rest.

class BootDirectTest : public EngineTest, public ::testing::WithParamInterface<BootCase> {};

TEST_P(BootDirectTest, Runs) {
  const BootCase& c = GetParam();
  Attached();
  c.script(zvp, window);
  EXPECT_EQ(Engine().EnterBootDirect(), c.result);
  EXPECT_THAT(Steps(), ElementsAreArray(c.steps));
}

void NotInBootMode(FakeZvp& z) { z.Reply("SetFlashParameters", Reply::Error(1, 0)); }

const Steps_ kUntilBoot = {"SetFlashParameters", "attach", "SetZvpParameters",
                           "ReturnControlInfo", "EnterBootMode"};

Steps_ Join(Steps_ a, const Steps_& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

INSTANTIATE_TEST_SUITE_P(
    Branches, BootDirectTest,
    ::testing::Values(
        BootCase{"AlreadyInBootMode", [](FakeZvp&, FakeWindow&) {}, 0, {"SetFlashParameters"}},
        BootCase{"WholePath", [](FakeZvp& z, FakeWindow&) { NotInBootMode(z); }, 0,
                 Join(kUntilBoot, {"wait 2000", "attach", "SetFlashParameters"})},
        BootCase{"AttachFails",
                 [](FakeZvp& z, FakeWindow&) {
                   NotInBootMode(z);
                   z.attachResults = {3};
                 },
                 6, {"SetFlashParameters", "attach failed"}},
        BootCase{"ZvpParametersRefused",
                 [](FakeZvp& z, FakeWindow&) {
                   NotInBootMode(z);
                   z.Reply("SetZvpParameters", Reply::Error(5, 0xFE));
                 },
                 25, {"SetFlashParameters", "attach", "SetZvpParameters"}},
        BootCase{"PreparationFails",
                 [](FakeZvp& z, FakeWindow&) {
                   NotInBootMode(z);
                   z.Reply("ReturnControlInfo", Reply::Result(3));
                 },
                 18, {"SetFlashParameters", "attach", "SetZvpParameters", "ReturnControlInfo"}},
        BootCase{"BootRefused",
                 [](FakeZvp& z, FakeWindow&) {
                   NotInBootMode(z);
                   z.Reply("EnterBootMode", Reply::Error(19, 0xF8));
                 },
                 9, kUntilBoot},
        BootCase{"PasswordCancelled",
                 [](FakeZvp& z, FakeWindow&) {
                   NotInBootMode(z);
                   z.Reply("EnterBootMode", Reply::Error(2, 0xFD));
                 },
                 3,
                 Join(kUntilBoot, {"cursor 0", "password dialog", "dialog cancel", "cursor 2"})},
        BootCase{"PasswordAcceptedThenBoot",
                 [](FakeZvp& z, FakeWindow& w) {
                   NotInBootMode(z);
                   z.Reply("EnterBootMode", Reply::Error(2, 0xFD));
                   z.Reply("ChangePrivilegeLevel(4)", Reply::Ok().Byte(27, 4));
                   w.typedPasswords = {"SECRET"};
                 },
                 0,
                 Join(kUntilBoot,
                      {"cursor 0", "password dialog", "ChangePrivilegeLevel(4)", "dialog continue",
                       "cursor 2", "EnterBootMode", "wait 2000", "attach", "SetFlashParameters"})},
        BootCase{"PasswordAcceptedButBootRefusedAgain",
                 [](FakeZvp& z, FakeWindow& w) {
                   NotInBootMode(z);
                   z.Reply("EnterBootMode", Reply::Error(2, 0xFD), 2);
                   z.Reply("ChangePrivilegeLevel(4)", Reply::Ok().Byte(27, 4));
                   w.typedPasswords = {"SECRET"};
                 },
                 9,
                 Join(kUntilBoot, {"cursor 0", "password dialog", "ChangePrivilegeLevel(4)",
                                   "dialog continue", "cursor 2", "EnterBootMode"})},
        BootCase{"ReattachSucceedsAfterTwoSeconds",
                 [](FakeZvp& z, FakeWindow&) {
                   NotInBootMode(z);
                   z.attachResults = {0, 3, 0};
                 },
                 0,
                 Join(kUntilBoot, {"wait 2000", "attach failed", "wait 2000", "attach",
                                   "SetFlashParameters"})},
        BootCase{"ReattachFailsTwice",
                 [](FakeZvp& z, FakeWindow&) {
                   NotInBootMode(z);
                   z.attachResults = {0, 3, 3};
                 },
                 6, Join(kUntilBoot, {"wait 2000", "attach failed", "wait 2000", "attach failed"})},
        BootCase{"FlashParametersTakeASecondTry",
                 [](FakeZvp& z, FakeWindow&) { z.Reply("SetFlashParameters", Reply::Error(1, 0), 2); },
                 0,
                 Join(kUntilBoot, {"wait 2000", "attach", "SetFlashParameters", "wait 1000",
                                   "attach", "SetFlashParameters"})},
        BootCase{"FlashParametersRefusedTwice",
                 [](FakeZvp& z, FakeWindow&) { z.Reply("SetFlashParameters", Reply::Error(1, 0), 3); },
                 26,
                 Join(kUntilBoot, {"wait 2000", "attach", "SetFlashParameters", "wait 1000",
                                   "attach", "SetFlashParameters"})},
        BootCase{"LastAttachFails",
                 [](FakeZvp& z, FakeWindow&) {
                   z.Reply("SetFlashParameters", Reply::Error(1, 0), 2);
                   z.attachResults = {0, 0, 3};
                 },
                 6,
                 Join(kUntilBoot, {"wait 2000", "attach", "SetFlashParameters", "wait 1000",
                                   "attach failed"})}),
    Name);

// ---------------------------------------------------------------------------
// Boot entry through a gateway, for a module in rack 2, slot 5.

class BootGatewayTest : public EngineTest, public ::testing::WithParamInterface<BootCase> {};

TEST_P(BootGatewayTest, Runs) {
  const BootCase& c = GetParam();
  descriptor.IndirectUpgrade = true;
  window.rack = 2;
  window.slot = 5;
  Attached();
  c.script(zvp, window);
  EXPECT_EQ(Engine().EnterBootViaGateway(), c.result);
  EXPECT_THAT(Steps(), ElementsAreArray(c.steps));
  EXPECT_EQ(Engine().RackSlotWord(), 0xFA52);
  EXPECT_EQ(window.passwordDialogs, 0);
}

const Steps_ kCycle = {"CloseGateway", "wait 3000", "attach", "OpenGateway", "EnterBootMode",
                       "wait 2000"};
const Steps_ kFirstBoot = {"ReturnControlInfo", "OpenGateway", "EnterBootMode", "wait 2000"};
Reply NotYet() { return Reply::Ok().Byte(20, 1); }

INSTANTIATE_TEST_SUITE_P(
    Branches, BootGatewayTest,
    ::testing::Values(
        BootCase{"BootStatusZeroAtOnce", [](FakeZvp&, FakeWindow&) {}, 0, kFirstBoot},
        BootCase{"DoneAtTheSecondRequest",
                 [](FakeZvp& z, FakeWindow&) { z.Reply("EnterBootMode", NotYet()); }, 0,
                 Join(kFirstBoot, kCycle)},
        BootCase{"NotYetFourTimes",
                 [](FakeZvp& z, FakeWindow&) { z.Reply("EnterBootMode", NotYet(), 4); }, 9,
                 Join(Join(Join(Join(kFirstBoot, kCycle), kCycle), kCycle), {"CloseGateway"})},
        BootCase{"PreparationFails",
                 [](FakeZvp& z, FakeWindow&) { z.Reply("ReturnControlInfo", Reply::Result(1)); },
                 18, {"ReturnControlInfo"}},
        BootCase{"OpenRefused",
                 [](FakeZvp& z, FakeWindow&) { z.Reply("OpenGateway", Reply::Error(5, 0xCF)); },
                 23, {"ReturnControlInfo", "OpenGateway"}},
        BootCase{"BootRefusedEvenForWantOfAPassword",
                 [](FakeZvp& z, FakeWindow&) { z.Reply("EnterBootMode", Reply::Error(2, 0xFD)); },
                 9, {"ReturnControlInfo", "OpenGateway", "EnterBootMode"}},
        BootCase{"CloseRefused",
                 [](FakeZvp& z, FakeWindow&) {
                   z.Reply("EnterBootMode", NotYet());
                   z.Reply("CloseGateway", Reply::Error(5, 0xFE));
                 },
                 24, Join(kFirstBoot, {"CloseGateway"})},
        BootCase{"ReattachFails",
                 [](FakeZvp& z, FakeWindow&) {
                   z.Reply("EnterBootMode", NotYet());
                   z.attachResults = {3};
                 },
                 6, Join(kFirstBoot, {"CloseGateway", "wait 3000", "attach failed"})},
        BootCase{"ReopenRefused",
                 [](FakeZvp& z, FakeWindow&) {
                   z.Reply("EnterBootMode", NotYet());
                   z.Reply("OpenGateway", Reply::Ok());
                   z.Reply("OpenGateway", Reply::Result(3));
                 },
                 23, Join(kFirstBoot, {"CloseGateway", "wait 3000", "attach", "OpenGateway"})}),
    Name);

TEST_F(BootGatewayTest, TheGatewayStaysOpenAfterSuccessAndAfterARefusedBoot) {
  descriptor.IndirectUpgrade = true;
  Attached();
  ASSERT_EQ(Engine().EnterBootViaGateway(), 0);
  EXPECT_TRUE(Engine().GatewayOpen());
  ASSERT_EQ(Engine().CloseGateway(), 0);

  zvp.Reply("EnterBootMode", Reply::Error(19, 0xF8));
  EXPECT_EQ(Engine().EnterBootViaGateway(), 9);
  EXPECT_TRUE(Engine().GatewayOpen());
  EXPECT_EQ(Engine().MajorStatus(), 19);
}

TEST_F(BootGatewayTest, FourNotYetAnswersLeaveTheGatewayClosed) {
  descriptor.IndirectUpgrade = true;
  Attached();
  zvp.Reply("EnterBootMode", NotYet(), 4);
  EXPECT_EQ(Engine().EnterBootViaGateway(), 9);
  EXPECT_FALSE(Engine().GatewayOpen());
  EXPECT_EQ(clock.waits, (std::vector<int32_t>{2000, 3000, 2000, 3000, 2000, 3000, 2000}));
}

}  // namespace
}  // namespace engine_test
