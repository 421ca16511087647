// Boot entry, directly and through a gateway: order of steps, waits and
// the result of every branch.
#include <functional>

#include "engine_fixture.h"

namespace engine_test {
namespace {

using ::testing::ElementsAreArray;
using Steps_ = std::vector<std::string>;

// script queues the fake replies and window input before the step runs; result is what the step
// must return and steps its whole recorded trace.
struct BootCase {
  const char* name;
  std::function<void(FakeZvp&, FakeWindow&)> script;
  engine::UpdateResult result;
  Steps_ steps;
  friend void PrintTo(const BootCase& c, std::ostream* os) { *os << c.name; }
};

std::string Name(const ::testing::TestParamInfo<BootCase>& info) { return info.param.name; }

// ---------------------------------------------------------------------------
// Direct boot entry. Unless a case says otherwise the target is not in boot
// mode at first (its first FLASH parameters are refused) and takes the rest.

class BootDirectTest : public EngineTest, public ::testing::WithParamInterface<BootCase> {};

// No expected trace begins with the attach that Attached() makes, so the checked steps are only
// those of EnterBootDirect.
TEST_P(BootDirectTest, Runs) {
  const BootCase& c = GetParam();
  Attached();
  c.script(zvp, window);
  EXPECT_EQ(Engine().EnterBootDirect(), c.result);
  EXPECT_THAT(Steps(), ElementsAreArray(c.steps));
}

// A single refusal with major status 1; with no further script, the second SetFlashParameters,
// after boot entry, is accepted.
void NotInBootMode(FakeZvp& z) { z.Reply("SetFlashParameters", Reply::Error(1, 0)); }

// The direct path once the target is found outside boot mode: reattach, ZVP parameters, control
// info, then the boot request.
const Steps_ kUntilBoot = {"SetFlashParameters", "attach", "SetZvpParameters",
                           "ReturnControlInfo", "EnterBootMode"};

// Takes the first list by value, so the shared constants are never changed.
Steps_ Join(Steps_ a, const Steps_& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The FLASH parameter cases trace the retry rule: a second refusal, after boot entry, brings a
// 1000 ms pause, a reattach and a third try, and a third refusal ends with kFlashParametersFailed.
INSTANTIATE_TEST_SUITE_P(
    Branches, BootDirectTest,
    ::testing::Values(
        BootCase{.name = "AlreadyInBootMode",
                 .script = [](FakeZvp&, FakeWindow&) {},
                 .result = engine::UpdateResult::kOk,
                 .steps = {"SetFlashParameters"}},
        BootCase{.name = "WholePath",
                 .script = [](FakeZvp& z, FakeWindow&) { NotInBootMode(z); },
                 .result = engine::UpdateResult::kOk,
                 .steps = Join(kUntilBoot, {"wait 2000", "attach", "SetFlashParameters"})},
        BootCase{.name = "AttachFails",
                 .script =
                     [](FakeZvp& z, FakeWindow&) {
                       NotInBootMode(z);
                       // Here the first attach, right after the refused FLASH parameters, fails,
                       // so the run ends with kNotConnected before any parameters are sent.
                       z.attachResults = {3};
                     },
                 .result = engine::UpdateResult::kNotConnected,
                 .steps = {"SetFlashParameters", "attach failed"}},
        BootCase{.name = "ZvpParametersRefused",
                 .script =
                     [](FakeZvp& z, FakeWindow&) {
                       NotInBootMode(z);
                       // A refused ZVP parameters request ends the step with no boot request.
                       z.Reply("SetZvpParameters", Reply::Error(5, 0xFE));
                     },
                 .result = engine::UpdateResult::kZvpParametersFailed,
                 .steps = {"SetFlashParameters", "attach", "SetZvpParameters"}},
        BootCase{
            .name = "PreparationFails",
            .script =
                [](FakeZvp& z, FakeWindow&) {
                  NotInBootMode(z);
                  // Reply::Result gives a library result rather than a target error reply; either
                  // way preparation stops the path before the boot request.
                  z.Reply("ReturnControlInfo", Reply::Result(3));
                },
            .result = engine::UpdateResult::kControlInfoFailed,
            .steps = {"SetFlashParameters", "attach", "SetZvpParameters", "ReturnControlInfo"}},
        BootCase{.name = "BootRefused",
                 .script =
                     [](FakeZvp& z, FakeWindow&) {
                       NotInBootMode(z);
                       // Major status 19 is a plain refusal: no settle wait, no reattach.
                       z.Reply("EnterBootMode", Reply::Error(19, 0xF8));
                     },
                 .result = engine::UpdateResult::kBootRefused,
                 .steps = kUntilBoot},
        BootCase{.name = "PasswordCancelled",
                 .script =
                     [](FakeZvp& z, FakeWindow&) {
                       NotInBootMode(z);
                       // Major status 2 sends the engine to the password dialog, with the cursor
                       // changed around it; cancelling returns kCancelled without another request.
                       z.Reply("EnterBootMode", Reply::Error(2, 0xFD));
                     },
                 .result = engine::UpdateResult::kCancelled,
                 .steps = Join(kUntilBoot,
                               {"cursor 0", "password dialog", "dialog cancel", "cursor 2"})},
        BootCase{
            .name = "PasswordAcceptedThenBoot",
            .script =
                [](FakeZvp& z, FakeWindow& w) {
                  NotInBootMode(z);
                  z.Reply("EnterBootMode", Reply::Error(2, 0xFD));
                  // The privilege change is answered with byte 27 set to 4; after it the boot
                  // request is sent once more and the usual settle, reattach and FLASH parameters
                  // follow.
                  z.Reply("ChangePrivilegeLevel(4)", Reply::Ok().Byte(27, 4));
                  w.typedPasswords = {"SECRET"};
                },
            .result = engine::UpdateResult::kOk,
            .steps = Join(kUntilBoot, {"cursor 0", "password dialog", "ChangePrivilegeLevel(4)",
                                       "dialog continue", "cursor 2", "EnterBootMode", "wait 2000",
                                       "attach", "SetFlashParameters"})},
        BootCase{
            .name = "PasswordAcceptedButBootRefusedAgain",
            .script =
                [](FakeZvp& z, FakeWindow& w) {
                  NotInBootMode(z);
                  // Two refusals: after the privilege change the repeated boot request is refused
                  // as well, and the engine ends with kBootRefused and no second dialog.
                  z.Reply("EnterBootMode", Reply::Error(2, 0xFD), 2);
                  z.Reply("ChangePrivilegeLevel(4)", Reply::Ok().Byte(27, 4));
                  w.typedPasswords = {"SECRET"};
                },
            .result = engine::UpdateResult::kBootRefused,
            .steps = Join(kUntilBoot, {"cursor 0", "password dialog", "ChangePrivilegeLevel(4)",
                                       "dialog continue", "cursor 2", "EnterBootMode"})},
        BootCase{.name = "ReattachSucceedsAfterTwoSeconds",
                 .script =
                     [](FakeZvp& z, FakeWindow&) {
                       NotInBootMode(z);
                       // The first reattach after the 2000 ms settle fails; a second try after
                       // another 2000 ms succeeds and the path finishes.
                       z.attachResults = {0, 3, 0};
                     },
                 .result = engine::UpdateResult::kOk,
                 .steps = Join(kUntilBoot, {"wait 2000", "attach failed", "wait 2000", "attach",
                                            "SetFlashParameters"})},
        BootCase{.name = "ReattachFailsTwice",
                 .script =
                     [](FakeZvp& z, FakeWindow&) {
                       NotInBootMode(z);
                       // Both reattaches fail: the engine stops after the second with
                       // kNotConnected.
                       z.attachResults = {0, 3, 3};
                     },
                 .result = engine::UpdateResult::kNotConnected,
                 .steps = Join(kUntilBoot,
                               {"wait 2000", "attach failed", "wait 2000", "attach failed"})},
        BootCase{
            .name = "FlashParametersTakeASecondTry",
            .script = [](FakeZvp& z,
                         FakeWindow&) { z.Reply("SetFlashParameters", Reply::Error(1, 0), 2); },
            .result = engine::UpdateResult::kOk,
            .steps = Join(kUntilBoot, {"wait 2000", "attach", "SetFlashParameters", "wait 1000",
                                       "attach", "SetFlashParameters"})},
        BootCase{
            .name = "FlashParametersRefusedTwice",
            .script = [](FakeZvp& z,
                         FakeWindow&) { z.Reply("SetFlashParameters", Reply::Error(1, 0), 3); },
            .result = engine::UpdateResult::kFlashParametersFailed,
            .steps = Join(kUntilBoot, {"wait 2000", "attach", "SetFlashParameters", "wait 1000",
                                       "attach", "SetFlashParameters"})},
        BootCase{.name = "LastAttachFails",
                 .script =
                     [](FakeZvp& z, FakeWindow&) {
                       z.Reply("SetFlashParameters", Reply::Error(1, 0), 2);
                       // The attach after the 1000 ms retry pause fails, so the run ends
                       // kNotConnected before the third FLASH parameters request.
                       z.attachResults = {0, 0, 3};
                     },
                 .result = engine::UpdateResult::kNotConnected,
                 .steps = Join(kUntilBoot, {"wait 2000", "attach", "SetFlashParameters",
                                            "wait 1000", "attach failed"})}),
    Name);

// ---------------------------------------------------------------------------
// Boot entry through a gateway, for a module in rack 2, slot 5.

class BootGatewayTest : public EngineTest, public ::testing::WithParamInterface<BootCase> {};

// Beside the trace, each gateway case checks the fixed word the peer received for rack 2, slot 5,
// and that no password dialog was opened, even where the boot request is refused with status 2.
TEST_P(BootGatewayTest, Runs) {
  const BootCase& c = GetParam();
  descriptor.IndirectUpgrade = true;
  window.rack = 2;
  window.slot = 5;
  Attached();
  c.script(zvp, window);
  EXPECT_EQ(Engine().EnterBootViaGateway(), c.result);
  EXPECT_THAT(Steps(), ElementsAreArray(c.steps));
  EXPECT_EQ(Peer().RackSlotWord(), 0xFA52);
  EXPECT_EQ(window.passwordDialogs, 0);
}

// One retry round after a not-yet answer: close the gateway, wait 3000 ms, reattach, reopen, ask
// again and wait 2000 ms for the boot to settle.
const Steps_ kCycle = {"CloseGateway", "wait 3000", "attach", "OpenGateway", "EnterBootMode",
                       "wait 2000"};
// The gateway path does not send FLASH or ZVP parameters first; it starts at control info.
const Steps_ kFirstBoot = {"ReturnControlInfo", "OpenGateway", "EnterBootMode", "wait 2000"};
// An accepted boot request whose byte 20 is 1, which the engine reads as boot entry not yet done.
Reply NotYet() { return Reply::Ok().Byte(20, 1); }

// Four not-yet answers, from the first request and three cycles, end with a last CloseGateway and
// kBootRefused; the engine does not try a fifth time.
INSTANTIATE_TEST_SUITE_P(
    Branches, BootGatewayTest,
    ::testing::Values(
        BootCase{.name = "BootStatusZeroAtOnce",
                 .script = [](FakeZvp&, FakeWindow&) {},
                 .result = engine::UpdateResult::kOk,
                 .steps = kFirstBoot},
        BootCase{.name = "DoneAtTheSecondRequest",
                 .script = [](FakeZvp& z, FakeWindow&) { z.Reply("EnterBootMode", NotYet()); },
                 .result = engine::UpdateResult::kOk,
                 .steps = Join(kFirstBoot, kCycle)},
        BootCase{
            .name = "NotYetFourTimes",
            .script = [](FakeZvp& z, FakeWindow&) { z.Reply("EnterBootMode", NotYet(), 4); },
            .result = engine::UpdateResult::kBootRefused,
            .steps = Join(Join(Join(Join(kFirstBoot, kCycle), kCycle), kCycle), {"CloseGateway"})},
        BootCase{.name = "PreparationFails",
                 .script = [](FakeZvp& z,
                              FakeWindow&) { z.Reply("ReturnControlInfo", Reply::Result(1)); },
                 .result = engine::UpdateResult::kControlInfoFailed,
                 .steps = {"ReturnControlInfo"}},
        BootCase{.name = "OpenRefused",
                 .script = [](FakeZvp& z,
                              FakeWindow&) { z.Reply("OpenGateway", Reply::Error(5, 0xCF)); },
                 .result = engine::UpdateResult::kGatewayOpenFailed,
                 .steps = {"ReturnControlInfo", "OpenGateway"}},
        BootCase{.name = "BootRefusedEvenForWantOfAPassword",
                 .script = [](FakeZvp& z,
                              FakeWindow&) { z.Reply("EnterBootMode", Reply::Error(2, 0xFD)); },
                 .result = engine::UpdateResult::kBootRefused,
                 .steps = {"ReturnControlInfo", "OpenGateway", "EnterBootMode"}},
        BootCase{.name = "CloseRefused",
                 .script =
                     [](FakeZvp& z, FakeWindow&) {
                       z.Reply("EnterBootMode", NotYet());
                       // The close after a not-yet answer is refused, so the step ends with
                       // kGatewayCloseFailed before the 3000 ms pause.
                       z.Reply("CloseGateway", Reply::Error(5, 0xFE));
                     },
                 .result = engine::UpdateResult::kGatewayCloseFailed,
                 .steps = Join(kFirstBoot, {"CloseGateway"})},
        BootCase{.name = "ReattachFails",
                 .script =
                     [](FakeZvp& z, FakeWindow&) {
                       z.Reply("EnterBootMode", NotYet());
                       // The only attach in this path is the reattach after the 3000 ms pause, so
                       // its failure ends the step with kNotConnected.
                       z.attachResults = {3};
                     },
                 .result = engine::UpdateResult::kNotConnected,
                 .steps = Join(kFirstBoot, {"CloseGateway", "wait 3000", "attach failed"})},
        BootCase{
            .name = "ReopenRefused",
            .script =
                [](FakeZvp& z, FakeWindow&) {
                  z.Reply("EnterBootMode", NotYet());
                  // Replies to the same step are taken in the order queued: the first open
                  // succeeds and the reopen gets result 3, giving kGatewayOpenFailed.
                  z.Reply("OpenGateway", Reply::Ok());
                  z.Reply("OpenGateway", Reply::Result(3));
                },
            .result = engine::UpdateResult::kGatewayOpenFailed,
            .steps = Join(kFirstBoot, {"CloseGateway", "wait 3000", "attach", "OpenGateway"})}),
    Name);

// On success, and on a refusal with status 19, the engine leaves the gateway open for the caller,
// and the refusal's major status stays readable.
TEST_F(BootGatewayTest, TheGatewayStaysOpenAfterSuccessAndAfterARefusedBoot) {
  descriptor.IndirectUpgrade = true;
  Attached();
  ASSERT_EQ(Engine().EnterBootViaGateway(), engine::UpdateResult::kOk);
  EXPECT_TRUE(Peer().GatewayOpen());
  ASSERT_EQ(Engine().CloseGateway(), engine::ZvpResult::kSuccess);

  zvp.Reply("EnterBootMode", Reply::Error(19, 0xF8));
  EXPECT_EQ(Engine().EnterBootViaGateway(), engine::UpdateResult::kBootRefused);
  EXPECT_TRUE(Peer().GatewayOpen());
  EXPECT_EQ(Engine().MajorStatus(), 19);
}

// After four not-yet answers the engine has closed the gateway itself.
TEST_F(BootGatewayTest, FourNotYetAnswersLeaveTheGatewayClosed) {
  descriptor.IndirectUpgrade = true;
  Attached();
  zvp.Reply("EnterBootMode", NotYet(), 4);
  EXPECT_EQ(Engine().EnterBootViaGateway(), engine::UpdateResult::kBootRefused);
  EXPECT_FALSE(Peer().GatewayOpen());
  // A 2000 ms settle after each of the four boot requests and a 3000 ms pause after each of the
  // three closes that led to a retry.
  EXPECT_EQ(clock.waits, (std::vector<int32_t>{2000, 3000, 2000, 3000, 2000, 3000, 2000}));
}

}  // namespace
}  // namespace engine_test
