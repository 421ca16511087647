// End to end: the engine with the real libzvp, over a pseudo-terminal, with
// the stand-in target answering. The engine's own waits go to a fake clock;
// the line's time-outs are real, so the baud search takes some seconds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/result_texts.h"
#include "engine/update_engine.h"
#include "engine_test_peer.h"
#include "fake_window.h"
#include "firmware/firmware_descriptor.h"
#include "journal.h"
#include "sim_session.h"
#include "zvp.h"
#include "zvpsim/simulator.h"

namespace engine_test {
namespace {

using ::testing::ElementsAre;

// The same port number goes to the simulator session and to SetPortParameters, so the engine opens
// the terminal that the target serves.
constexpr int kPort = 7;
constexpr const char* kSimType = "ZVPSIM";

class EngineSimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    descriptor.Target = kSimType;
    // With a connect baud of 0, the search starts at 19200, and the update rate is 19200 unless a
    // test applies another descriptor.
    settings.ApplyDescriptor(0, 19200, 60, 60);
  }
  void TearDown() override {
    engine_.reset();
    sim_.Reset();
  }

  void StartTarget(const zvpsim::Scenario& s) { ASSERT_EQ(sim_.Start(s), ""); }

  engine::CUpdateEngine& Engine() {
    if (!engine_) {
      engine_ = std::make_unique<engine::CUpdateEngine>(window, descriptor, settings,
                                                        engine::RealZvpApi(), clock);
    }
    return *engine_;
  }
  engine::EngineTestPeer Peer() { return engine::EngineTestPeer(Engine()); }

  // Port parameters as the main dialog hands them over, then the connection.
  engine::UpdateResult Connect(uint8_t mtt = 0) {
    // The starting baud handed over is always 19200. Parity and stop bits come from the settings'
    // list indexes, and `mtt` reaches the target as its modem turnaround.
    Engine().SetPortParameters(kPort, 19200, settings.GetParity(), mtt, settings.GetStopBits());
    return Engine().Connect();
  }

  // The requests the target heard, after it has finished serving.
  std::vector<std::string> Heard() {
    // Stopping the target first means the trace is complete before it is read. Entries named
    // Unheard and Garbage are dropped.
    sim_->Stop();
    std::vector<std::string> names;
    for (const auto& e : sim_->Trace()) {
      if (e.name != "Unheard" && e.name != "Garbage") names.push_back(e.name);
    }
    return names;
  }

  Journal journal;
  FakeWindow window{journal};
  FakeClock clock{journal};
  firmware::FirmwareDescriptor descriptor;
  engine::ConnectionSettings settings;
  SimSession sim_{kPort};

 private:
  std::unique_ptr<engine::CUpdateEngine> engine_;
};

TEST_F(EngineSimTest, BaudSearchFindsTheTargetAt57600) {
  zvpsim::Scenario s;
  s.line.baud = 57600;
  s.startInBootMode = true;
  StartTarget(s);
  // The maximum of 115200 lets the search climb past 38400. It stops at 57600, the first rate that
  // answers, so 115200 is never tried.
  settings.ApplyDescriptor(0, 115200, 60, 60);

  EXPECT_EQ(Connect(), engine::UpdateResult::kOk);
  EXPECT_THAT(window.StatusTexts(),
              ElementsAre("Trying to connect at 19200 baud ...",
                          "Trying to connect at 38400 baud ...",
                          "Trying to connect at 57600 baud ...", "Connected at 57600 baud ..."));
  EXPECT_EQ(Engine().BaudRate(), 57600u);
  EXPECT_TRUE(Peer().IsAttached());
  EXPECT_EQ(Engine().TargetType(), kSimType);
  // A target already in boot mode answers SetFlashParameters at once. No control info or CPU state
  // check follows, only the type request.
  EXPECT_THAT(Heard(), ElementsAre("Attach", "SetFlashParameters", "ReturnTargetType"));
}

TEST_F(EngineSimTest, RunningCpuIsStoppedAndBootedDirectlyWhenTheUserSaysYes) {
  zvpsim::Scenario s;
  s.cpuState = 0;
  StartTarget(s);

  EXPECT_EQ(Connect(), engine::UpdateResult::kOk);
  ASSERT_EQ(window.boxes.size(), 1u);
  EXPECT_EQ(window.boxes[0].buttons, engine::MessageBoxButtons::YesNo);
  EXPECT_NE(window.boxes[0].text.find("Current CPU State: RUN/ENABLED"), std::string::npos);
  const zvpsim::TargetState state = sim_->State();
  EXPECT_EQ(state.cpuState, 2);
  EXPECT_TRUE(state.cpuFlash.bootMode);
  // Here the first SetFlashParameters is followed by a fresh Attach, SetZvpParameters and the
  // control info read. After Yes, the stop sequence and EnterBootMode run, then the engine
  // re-attaches in boot mode and asks for the type.
  EXPECT_THAT(Heard(), ElementsAre("Attach", "SetFlashParameters", "Attach", "SetZvpParameters",
                                   "ReturnControlInfo", "Logon", "ChangePrivilegeLevel",
                                   "SetPlcState", "Logoff", "EnterBootMode", "Attach",
                                   "SetFlashParameters", "ReturnTargetType"));
  // The only engine wait is one of 2000, and it goes to the fake clock rather than real time.
  EXPECT_EQ(clock.waits, std::vector<int32_t>{2000});
}

TEST_F(EngineSimTest, RunningCpuIsLeftAloneWhenTheUserSaysNo) {
  zvpsim::Scenario s;
  s.cpuState = 1;
  StartTarget(s);
  window.answers = {engine::MessageBoxAnswer::No};

  EXPECT_EQ(Connect(), engine::UpdateResult::kCancelled);
  const zvpsim::TargetState state = sim_->State();
  EXPECT_EQ(state.cpuState, 1);
  EXPECT_FALSE(state.cpuFlash.bootMode);
}

TEST_F(EngineSimTest, PasswordProtectedTargetTakesTheRightPasswordAfterAWrongOne) {
  zvpsim::Scenario s;
  // The password guards privilege level 4, the level that the stop sequence requests.
  s.passwords[4] = "SECRET";
  StartTarget(s);
  window.typedPasswords = {"WRONG", "SECRET"};

  EXPECT_EQ(Connect(), engine::UpdateResult::kOk);
  EXPECT_EQ(window.passwordDialogs, 1);
  // One dialog takes both tries. The wrong word returns kPrivilegeFailed with an "Incorrect
  // password" box, and the right one returns kOk and reaches boot mode.
  EXPECT_THAT(window.continueResults,
              ElementsAre(engine::UpdateResult::kPrivilegeFailed, engine::UpdateResult::kOk));
  ASSERT_EQ(window.dialogBoxes.size(), 1u);
  EXPECT_EQ(window.dialogBoxes[0].caption, "Incorrect password");
  EXPECT_TRUE(sim_->State().cpuFlash.bootMode);
}

TEST_F(EngineSimTest, PasswordDialogCancelledEndsWithThree) {
  zvpsim::Scenario s;
  s.passwords[4] = "SECRET";
  StartTarget(s);

  // With no typed passwords, the dialog is cancelled. The connection ends with status 2/0xFD and
  // the target never enters boot mode.
  EXPECT_EQ(Connect(), engine::UpdateResult::kCancelled);
  EXPECT_EQ(Engine().MajorStatus(), 2);
  EXPECT_EQ(Engine().MinorStatus(), 0xFD);
  EXPECT_FALSE(sim_->State().cpuFlash.bootMode);
}

TEST_F(EngineSimTest, ModuleBootsThroughTheGatewayAtItsRackAndSlot) {
  zvpsim::Scenario s;
  zvpsim::Module m;
  m.rack = 2;
  m.slot = 5;
  m.targetType = "IOM-16";
  // The module's first boot request reports not ready, so the engine asks twice, as bootRequests
  // shows.
  m.bootStatuses = {1, 0};  // not yet, then done
  s.modules = {m};
  StartTarget(s);
  descriptor.IndirectUpgrade = true;
  descriptor.Target = "IOM-16";
  window.rack = 2;
  window.slot = 5;

  EXPECT_EQ(Connect(), engine::UpdateResult::kOk);
  EXPECT_TRUE(Peer().GatewayOpen());
  EXPECT_EQ(Engine().TargetType(), "IOM-16");
  // The waits are 2000, 3000 and 2000, all on the fake clock.
  EXPECT_EQ(clock.waits, (std::vector<int32_t>{2000, 3000, 2000}));
  const zvpsim::TargetState state = sim_->State();
  ASSERT_EQ(state.modules.size(), 1u);
  EXPECT_EQ(state.modules[0].bootRequests, 2);
  EXPECT_TRUE(state.modules[0].flash.bootMode);
  EXPECT_FALSE(state.cpuFlash.bootMode);

  // The gateway is still open after Connect, so the test closes it itself.
  EXPECT_EQ(Engine().CloseGateway(), engine::ZvpResult::kSuccess);
  EXPECT_FALSE(sim_->State().gatewayOpen);
  // The gateway is opened and closed around the first EnterBootMode. After the re-attach, it is
  // opened again for the second boot request and the type request. Only the module, never the CPU,
  // enters boot mode.
  EXPECT_THAT(Heard(), ElementsAre("Attach", "ReturnControlInfo", "OpenGateway", "EnterBootMode",
                                   "CloseGateway", "Attach", "OpenGateway", "EnterBootMode",
                                   "ReturnTargetType", "CloseGateway"));
}

TEST_F(EngineSimTest, LinkMovesFrom19200To38400ForTheUpdate) {
  zvpsim::Scenario s;
  s.startInBootMode = true;
  StartTarget(s);
  descriptor.CanChangeBaud = true;
  settings.ApplyDescriptor(0, 38400, 60, 60);  // update baud 38400

  // The status texts mention only 19200, yet the target ends at 38400 with modem turnaround 5 from
  // the `mtt` argument.
  EXPECT_EQ(Connect(5), engine::UpdateResult::kOk);
  EXPECT_EQ(Engine().BaudRate(), 38400u);
  EXPECT_THAT(window.StatusTexts(), ElementsAre("Trying to connect at 19200 baud ...",
                                                "Connected at 19200 baud ..."));
  const zvpsim::TargetState state = sim_->State();
  EXPECT_EQ(state.line.baud, 38400u);
  EXPECT_EQ(state.modemTurnaround, 5);
  // The target answers at the new rate.
  EXPECT_EQ(Engine().SetFlashParameters(), engine::ZvpResult::kSuccess);
  // After the type request, the engine sends Attach, then ChangeTargetBaud, then Attach again at
  // the new rate. The final SetFlashParameters succeeds at 38400.
  EXPECT_THAT(Heard(), ElementsAre("Attach", "SetFlashParameters", "ReturnTargetType", "Attach",
                                   "ChangeTargetBaud", "Attach", "SetFlashParameters"));
}

TEST_F(EngineSimTest, TargetOfAnotherTypeEndsTheConnectionWithEleven) {
  zvpsim::Scenario s;
  s.startInBootMode = true;
  s.targetType = "OTHER-CPU";
  StartTarget(s);

  EXPECT_EQ(Connect(), engine::UpdateResult::kTargetTypeMismatch);
  // On a mismatch, TargetType still holds what the target reported.
  EXPECT_EQ(Engine().TargetType(), "OTHER-CPU");
}

// A release for another target: only a target that does not support the
// type request (major status 1) is taken to be the release's target; a target
// that stays busy or refuses the request otherwise ends the connection with
// 10 and its status.
TEST_F(EngineSimTest, FailedTargetTypeRequestIsTakenAsTheReleasesTargetOnlyWhenNotSupported) {
  const struct {
    const char* scenario;
    engine::UpdateResult result;
    uint8_t major;
    uint8_t minor;
    const char* message;
  } cases[] = {
      {.scenario = "fault = ReturnTargetType busy 4",
       .result = engine::UpdateResult::kTargetTypeUnknown,
       .major = 7,
       .minor = 0xFF,
       .message = "Unable to get target type information.\n\nUpdate error: Queue full (0xFF)"},
      {.scenario = "fault = ReturnTargetType error 7 0xFB times all",
       .result = engine::UpdateResult::kTargetTypeUnknown,
       .major = 7,
       .minor = 0xFB,
       .message = "Unable to get target type information.\n\nUpdate error: Queue full (0xFB)"},
      {.scenario = "fault = ReturnTargetType error 2 5",
       .result = engine::UpdateResult::kTargetTypeUnknown,
       .major = 2,
       .minor = 5,
       .message = "Unable to get target type information.\n\nUpdate denied: Read-only privilege"},
      {.scenario = "fault = ReturnTargetType error 5 0xFE",
       .result = engine::UpdateResult::kTargetTypeUnknown,
       .major = 5,
       .minor = 0xFE,
       .message =
           "Unable to get target type information.\n\nUpdate error: No privilege for attempted "
           "request"},
      {.scenario = "fault = ReturnTargetType error 19 0xF8",
       .result = engine::UpdateResult::kTargetTypeUnknown,
       .major = 19,
       .minor = 0xF8,
       .message =
           "Unable to get target type information.\n\nUpdate error: Target cannot enter boot mode"},
      {.scenario = "fault = ReturnTargetType error 0 0",
       .result = engine::UpdateResult::kTargetTypeUnknown,
       .major = 0,
       .minor = 0,
       .message = ""},
      {.scenario = "fault = ReturnTargetType error 1 0x02",
       .result = engine::UpdateResult::kOk,
       .major = 1,
       .minor = 2,
       .message = ""},
      {.scenario = "target_type_form = error",
       .result = engine::UpdateResult::kOk,
       .major = 1,
       .minor = 0,
       .message = ""},
      // Busy three times, then the real type, which is not the release's.
      {.scenario = "fault = ReturnTargetType busy 3",
       .result = engine::UpdateResult::kTargetTypeMismatch,
       .major = 0,
       .minor = 0,
       .message = ""},
  };
  // The release targets OTHER-CPU, which differs from the simulator's type, so only cases accepted
  // without a type answer can return kOk.
  descriptor.Target = "OTHER-CPU";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scenario);
    zvpsim::Scenario s;
    std::string error;
    ASSERT_TRUE(zvpsim::ParseScenario(c.scenario, s, error)) << error;
    s.startInBootMode = true;
    StartTarget(s);

    EXPECT_EQ(Connect(), c.result);
    EXPECT_EQ(Engine().MajorStatus(), c.major);
    EXPECT_EQ(Engine().MinorStatus(), c.minor);
    // When a refusal is accepted, TargetType reports the release's target instead of anything the
    // target sent.
    if (c.result == engine::UpdateResult::kOk) {
      EXPECT_EQ(Engine().TargetType(), "OTHER-CPU");
    }
    // From busy 3 (kTargetTypeMismatch) and busy 4 (kTargetTypeUnknown, 7/0xFF), the type request
    // is sent at most four times.
    if (c.result == engine::UpdateResult::kTargetTypeUnknown) {
      EXPECT_EQ(Engine().LastStepResult(), engine::ZvpResult::kErrorReply);
      const engine::FailureTexts texts = engine::ComposeFailureTexts(
          {c.result, Engine().LastStepResult(), Engine().MajorStatus(), Engine().MinorStatus(),
           descriptor.Target, Engine().TargetType()});
      // A major status of 0 cannot be shown as a number, so the message falls back to "Bad request
      // status" and the major text to "---".
      if (c.major != 0) {
        EXPECT_EQ(texts.message, c.message);
        EXPECT_EQ(texts.majorText, std::to_string(c.major));
        EXPECT_EQ(texts.minorText, std::to_string(c.minor));
      } else {
        EXPECT_EQ(texts.message,
                  "Unable to get target type information.\n\nUpdate error: Bad request status");
        EXPECT_EQ(texts.majorText, "---");
      }
    }
    // Closed for the next case, whether or not the connection left it open.
    static_cast<void>(Engine().CloseLink());
    // A fresh target per case keeps one case's faults and state out of the next.
    sim_.Reset();
  }
}

// Which requests are asked again after a busy answer: the boot request, the
// target type request (and the record store and gateway requests, in their
// own tests); any other request ends the connection at its first busy answer.
TEST_F(EngineSimTest, OnlySomeRequestsAreAskedAgainAfterABusyAnswer) {
  const struct {
    const char* scenario;
    const char* request;
    int sends;
    engine::UpdateResult result;
  } cases[] = {
      {.scenario = "fault = EnterBootMode busy 1",
       .request = "EnterBootMode",
       .sends = 2,
       .result = engine::UpdateResult::kOk},
      {.scenario = "fault = ReturnTargetType busy 1",
       .request = "ReturnTargetType",
       .sends = 2,
       .result = engine::UpdateResult::kOk},
      {.scenario = "fault = SetZvpParameters busy 1",
       .request = "SetZvpParameters",
       .sends = 1,
       .result = engine::UpdateResult::kZvpParametersFailed},
      {.scenario = "fault = ReturnControlInfo busy 1",
       .request = "ReturnControlInfo",
       .sends = 1,
       .result = engine::UpdateResult::kControlInfoFailed},
      {.scenario = "cpu_state = 0\nfault = Logon busy 1",
       .request = "Logon",
       .sends = 1,
       .result = engine::UpdateResult::kLogonFailed},
      {.scenario = "cpu_state = 0\nfault = ChangePrivilegeLevel busy 1",
       .request = "ChangePrivilegeLevel",
       .sends = 1,
       .result = engine::UpdateResult::kPrivilegeFailed},
      {.scenario = "cpu_state = 0\nfault = SetPlcState busy 1",
       .request = "SetPlcState",
       .sends = 1,
       .result = engine::UpdateResult::kPlcStateFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scenario);
    zvpsim::Scenario s;
    std::string error;
    ASSERT_TRUE(zvpsim::ParseScenario(c.scenario, s, error)) << error;
    StartTarget(s);

    EXPECT_EQ(Connect(), c.result);
    if (c.result != engine::UpdateResult::kOk) {
      // Each refused case stops at its first busy answer, which leaves major status 7.
      EXPECT_EQ(Engine().MajorStatus(), 7);
    }
    // The link is closed before Heard() stops the target, so the trace is complete.
    static_cast<void>(Engine().CloseLink());  // open or not, closed for the next case
    const std::vector<std::string> heard = Heard();
    // The two retried requests are heard twice after one busy answer. Every other request is heard
    // once.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), c.request), c.sends);
    sim_.Reset();
  }
}

TEST_F(EngineSimTest, RenamedCpuTypeIsAccepted) {
  zvpsim::Scenario s;
  s.cpuTypeMajor = 0x10;
  s.cpuTypeMinor = 0x25;
  // The target answers in mailbox form with a type text that differs from the release's target in
  // both letters and case.
  s.targetType = "47qmx619";
  s.targetTypeForm = zvpsim::TargetTypeForm::kMailbox;
  StartTarget(s);
  descriptor.Target = "47QMX618";

  // With these CPU type bytes, the differing answer is accepted, and TargetType reads back as the
  // release's target.
  EXPECT_EQ(Connect(), engine::UpdateResult::kOk);
  EXPECT_EQ(Engine().TargetType(), "47QMX618");
}

}  // namespace
}  // namespace engine_test
