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
#include "fake_window.h"
#include "firmware/firmware_descriptor.h"
#include "journal.h"
#include "sim_session.h"
#include "zvp.h"
#include "zvpsim/simulator.h"

namespace engine_test {
namespace {

using ::testing::ElementsAre;

constexpr int kPort = 7;
constexpr const char* kSimType = "ZVPSIM";

class EngineSimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    descriptor.Target = kSimType;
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

  // Port parameters as the main dialog hands them over, then the connection.
  int32_t Connect(uint8_t mtt = 0) {
    Engine().SetPortParameters(kPort, 19200, settings.GetParity(), mtt, settings.GetStopBits());
    return Engine().Connect();
  }

  // The requests the target heard, after it has finished serving.
  std::vector<std::string> Heard() {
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
  settings.ApplyDescriptor(0, 115200, 60, 60);

  EXPECT_EQ(Connect(), 0);
  EXPECT_THAT(window.StatusTexts(),
              ElementsAre("Trying to connect at 19200 baud ...",
                          "Trying to connect at 38400 baud ...",
                          "Trying to connect at 57600 baud ...", "Connected at 57600 baud ..."));
  EXPECT_EQ(Engine().BaudRate(), 57600u);
  EXPECT_TRUE(Engine().IsAttached());
  EXPECT_EQ(Engine().TargetType(), kSimType);
  EXPECT_THAT(Heard(), ElementsAre("Attach", "SetFlashParameters", "ReturnTargetType"));
}

TEST_F(EngineSimTest, RunningCpuIsStoppedAndBootedDirectlyWhenTheUserSaysYes) {
  zvpsim::Scenario s;
  s.cpuState = 0;
  StartTarget(s);

  EXPECT_EQ(Connect(), 0);
  ASSERT_EQ(window.boxes.size(), 1u);
  EXPECT_EQ(window.boxes[0].buttons, engine::MessageBoxButtons::YesNo);
  EXPECT_NE(window.boxes[0].text.find("Current CPU State: RUN/ENABLED"), std::string::npos);
  const zvpsim::TargetState state = sim_->State();
  EXPECT_EQ(state.cpuState, 2);
  EXPECT_TRUE(state.cpuFlash.bootMode);
  EXPECT_THAT(Heard(), ElementsAre("Attach", "SetFlashParameters", "Attach", "SetZvpParameters",
                                   "ReturnControlInfo", "Logon", "ChangePrivilegeLevel",
                                   "SetPlcState", "Logoff", "EnterBootMode", "Attach",
                                   "SetFlashParameters", "ReturnTargetType"));
  EXPECT_EQ(clock.waits, std::vector<int32_t>{2000});
}

TEST_F(EngineSimTest, RunningCpuIsLeftAloneWhenTheUserSaysNo) {
  zvpsim::Scenario s;
  s.cpuState = 1;
  StartTarget(s);
  window.answers = {engine::MessageBoxAnswer::No};

  EXPECT_EQ(Connect(), 3);
  const zvpsim::TargetState state = sim_->State();
  EXPECT_EQ(state.cpuState, 1);
  EXPECT_FALSE(state.cpuFlash.bootMode);
}

TEST_F(EngineSimTest, PasswordProtectedTargetTakesTheRightPasswordAfterAWrongOne) {
  zvpsim::Scenario s;
  s.passwords[4] = "SECRET";
  StartTarget(s);
  window.typedPasswords = {"WRONG", "SECRET"};

  EXPECT_EQ(Connect(), 0);
  EXPECT_EQ(window.passwordDialogs, 1);
  EXPECT_THAT(window.continueResults, ElementsAre(14, 0));
  ASSERT_EQ(window.dialogBoxes.size(), 1u);
  EXPECT_EQ(window.dialogBoxes[0].caption, "Incorrect password");
  EXPECT_TRUE(sim_->State().cpuFlash.bootMode);
}

TEST_F(EngineSimTest, PasswordDialogCancelledEndsWithThree) {
  zvpsim::Scenario s;
  s.passwords[4] = "SECRET";
  StartTarget(s);

  EXPECT_EQ(Connect(), 3);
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
  m.bootStatuses = {1, 0};  // not yet, then done
  s.modules = {m};
  StartTarget(s);
  descriptor.IndirectUpgrade = true;
  descriptor.Target = "IOM-16";
  window.rack = 2;
  window.slot = 5;

  EXPECT_EQ(Connect(), 0);
  EXPECT_TRUE(Engine().GatewayOpen());
  EXPECT_EQ(Engine().TargetType(), "IOM-16");
  EXPECT_EQ(clock.waits, (std::vector<int32_t>{2000, 3000, 2000}));
  const zvpsim::TargetState state = sim_->State();
  ASSERT_EQ(state.modules.size(), 1u);
  EXPECT_EQ(state.modules[0].bootRequests, 2);
  EXPECT_TRUE(state.modules[0].flash.bootMode);
  EXPECT_FALSE(state.cpuFlash.bootMode);

  EXPECT_EQ(Engine().CloseGateway(), 0);
  EXPECT_FALSE(sim_->State().gatewayOpen);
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

  EXPECT_EQ(Connect(5), 0);
  EXPECT_EQ(Engine().BaudRate(), 38400u);
  EXPECT_THAT(window.StatusTexts(), ElementsAre("Trying to connect at 19200 baud ...",
                                                "Connected at 19200 baud ..."));
  const zvpsim::TargetState state = sim_->State();
  EXPECT_EQ(state.line.baud, 38400u);
  EXPECT_EQ(state.modemTurnaround, 5);
  // The target answers at the new rate.
  EXPECT_EQ(Engine().SetFlashParameters(), 0);
  EXPECT_THAT(Heard(), ElementsAre("Attach", "SetFlashParameters", "ReturnTargetType", "Attach",
                                   "ChangeTargetBaud", "Attach", "SetFlashParameters"));
}

TEST_F(EngineSimTest, TargetOfAnotherTypeEndsTheConnectionWithEleven) {
  zvpsim::Scenario s;
  s.startInBootMode = true;
  s.targetType = "OTHER-CPU";
  StartTarget(s);

  EXPECT_EQ(Connect(), 11);
  EXPECT_EQ(Engine().TargetType(), "OTHER-CPU");
}

// A release for another target: only a target that does not support the
// type request (major status 1) is taken to be the release's target; a target
// that stays busy or refuses the request otherwise ends the connection with
// 10 and its status.
TEST_F(EngineSimTest, FailedTargetTypeRequestIsTakenAsTheReleasesTargetOnlyWhenNotSupported) {
  const struct {
    const char* scenario;
    int32_t result;
    uint8_t major, minor;
    const char* message;
  } cases[] = {
      {"fault = ReturnTargetType busy 4", 10, 7, 0xFF,
       "Unable to get target type information.\n\nUpdate error: Queue full (0xFF)"},
      {"fault = ReturnTargetType error 7 0xFB times all", 10, 7, 0xFB,
       "Unable to get target type information.\n\nUpdate error: Queue full (0xFB)"},
      {"fault = ReturnTargetType error 2 5", 10, 2, 5,
       "Unable to get target type information.\n\nUpdate denied: Read-only privilege"},
      {"fault = ReturnTargetType error 5 0xFE", 10, 5, 0xFE,
       "Unable to get target type information.\n\nUpdate error: No privilege for attempted "
       "request"},
      {"fault = ReturnTargetType error 19 0xF8", 10, 19, 0xF8,
       "Unable to get target type information.\n\nUpdate error: Target cannot enter boot mode"},
      {"fault = ReturnTargetType error 0 0", 10, 0, 0, ""},
      {"fault = ReturnTargetType error 1 0x02", 0, 1, 2, ""},
      {"target_type_form = error", 0, 1, 0, ""},
      // Busy three times, then the real type, which is not the release's.
      {"fault = ReturnTargetType busy 3", 11, 0, 0, ""},
  };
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
    if (c.result == 0) {
      EXPECT_EQ(Engine().TargetType(), "OTHER-CPU");
    }
    if (c.result == 10) {
      EXPECT_EQ(Engine().LastStepResult(), 2);
      const engine::FailureTexts texts = engine::ComposeFailureTexts(
          {c.result, Engine().LastStepResult(), Engine().MajorStatus(), Engine().MinorStatus(),
           descriptor.Target, Engine().TargetType()});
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
    Engine().CloseLink();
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
    int32_t result;
  } cases[] = {
      {"fault = EnterBootMode busy 1", "EnterBootMode", 2, 0},
      {"fault = ReturnTargetType busy 1", "ReturnTargetType", 2, 0},
      {"fault = SetZvpParameters busy 1", "SetZvpParameters", 1, 25},
      {"fault = ReturnControlInfo busy 1", "ReturnControlInfo", 1, 18},
      {"cpu_state = 0\nfault = Logon busy 1", "Logon", 1, 13},
      {"cpu_state = 0\nfault = ChangePrivilegeLevel busy 1", "ChangePrivilegeLevel", 1, 14},
      {"cpu_state = 0\nfault = SetPlcState busy 1", "SetPlcState", 1, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scenario);
    zvpsim::Scenario s;
    std::string error;
    ASSERT_TRUE(zvpsim::ParseScenario(c.scenario, s, error)) << error;
    StartTarget(s);

    EXPECT_EQ(Connect(), c.result);
    if (c.result != 0) {
      EXPECT_EQ(Engine().MajorStatus(), 7);
    }
    Engine().CloseLink();
    const std::vector<std::string> heard = Heard();
    EXPECT_EQ(std::count(heard.begin(), heard.end(), c.request), c.sends);
    sim_.Reset();
  }
}

TEST_F(EngineSimTest, RenamedCpuTypeIsAccepted) {
  zvpsim::Scenario s;
  s.cpuTypeMajor = 0x10;
  s.cpuTypeMinor = 0x25;
  s.targetType = "47qmx619";
  s.targetTypeForm = zvpsim::TargetTypeForm::kMailbox;
  StartTarget(s);
  descriptor.Target = "47QMX618";

  EXPECT_EQ(Connect(), 0);
  EXPECT_EQ(Engine().TargetType(), "47QMX618");
}

}  // namespace
}  // namespace engine_test
