// Attach through libzvp: the target hears only at its own line settings,
// answers with its id, and its attach faults show as the PC sees them.
#include <filesystem>

#include "sim_fixture.h"

namespace zvpsim::testing {
namespace {

namespace fs = std::filesystem;

TEST_F(SimTest, LinkLeadsToTheDeviceWhileServingAndGoesAfterwards) {
  Start();
  const std::string link = sim_->LinkPath();
  EXPECT_EQ(link, configHome_ + "/zvp/ports/COM6");
  EXPECT_EQ(fs::read_symlink(link).string(), sim_->DevicePath());
  sim_->Stop();
  EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

TEST_F(SimTest, LinkToAnotherDeviceIsKeptAndStartFails) {
  fs::create_directories(configHome_ + "/zvp/ports");
  fs::create_symlink("/dev/null", configHome_ + "/zvp/ports/COM6");
  Simulator sim(QuickScenario());
  std::string error;
  EXPECT_EQ(sim.Start(kPort, &error), -1);
  EXPECT_NE(error.find("/dev/null"), std::string::npos) << error;
  EXPECT_EQ(fs::read_symlink(configHome_ + "/zvp/ports/COM6"), "/dev/null");
}

TEST_F(SimTest, StaleLinkIsReplaced) {
  fs::create_directories(configHome_ + "/zvp/ports");
  fs::create_symlink("/dev/pts/does-not-exist", configHome_ + "/zvp/ports/COM6");
  Start();
  EXPECT_EQ(fs::read_symlink(sim_->LinkPath()).string(), sim_->DevicePath());
}

TEST_F(SimTest, AttachAtTheTargetsSettingsGetsItsId) {
  Scenario s = QuickScenario();
  s.id = "CPU-7";
  Start(s);
  ASSERT_EQ(Open(), 0);
  uint32_t id[2] = {};
  ASSERT_EQ(Attach(true, id), 0);
  EXPECT_EQ(id[0], 0x2D555043u);  // "CPU-"
  EXPECT_EQ(id[1], 0x37u);        // "7", then zeros
  EXPECT_EQ(sim_->State().attaches, 1);
  ASSERT_TRUE(sim_->WaitForTrace(1, kExchangeMs));
  const auto trace = sim_->Trace();
  ASSERT_EQ(trace.size(), 1u);
  EXPECT_EQ(trace[0].request, Request::kAttach);
  EXPECT_EQ(trace[0].answer, "reply");
  EXPECT_EQ(trace[0].result, "attached");
}

TEST_F(SimTest, PcAtOtherSettingsIsNotHeard) {
  Scenario s = QuickScenario();
  s.line = {9600, Parity::kOdd, 1};
  Start(s);
  const struct {
    uint32_t baud;
    uint8_t parity, stopBits;
    const char* seen;
  } wrong[] = {
      {19200, ZVP_PARITY_ODD, ZVP_STOP_BITS_1, "PC at 19200 baud, parity odd, 1 stop bit"},
      {9600, ZVP_PARITY_NONE, ZVP_STOP_BITS_1, "PC at 9600 baud, parity none/even, 1 stop bit"},
      {9600, ZVP_PARITY_ODD, ZVP_STOP_BITS_2, "PC at 9600 baud, parity odd, 2 stop bits"},
      {9600, ZVP_PARITY_MARK, ZVP_STOP_BITS_1, "PC at 9600 baud, parity mark, 1 stop bit"},
  };
  for (const auto& w : wrong) {
    SCOPED_TRACE(w.seen);
    ASSERT_EQ(Open(w.baud, w.parity, w.stopBits, kSilenceMs), 0);
    EXPECT_EQ(Attach(), 3);
    Close();
    const auto trace = sim_->Trace();
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back().name, "Unheard");
    EXPECT_EQ(trace.back().result, w.seen);
    EXPECT_EQ(trace.back().byteCount, 24u);
  }
  EXPECT_EQ(sim_->State().attaches, 0);
  ASSERT_EQ(Open(9600, ZVP_PARITY_ODD, ZVP_STOP_BITS_1), 0);
  EXPECT_EQ(Attach(), 0) << "heard once the PC uses the target's settings";
}

// The pseudo-terminal cannot show even parity apart from none: a target set
// to even parity hears a PC without parity.
TEST_F(SimTest, EvenAndNoParityCannotBeToldApart) {
  Scenario s = QuickScenario();
  s.line.parity = Parity::kEven;
  Start(s);
  ASSERT_EQ(Open(19200, ZVP_PARITY_NONE), 0);
  EXPECT_EQ(Attach(), 0);
}

TEST_F(SimTest, AttachFaultsAsThePcSeesThem) {
  const struct {
    const char* fault;
    bool escHunt;
    int32_t result;
  } cases[] = {
      {"attach silence", true, 3},
      {"attach nak", true, 3},
      {"attach bad_check", true, 3},
      {"attach lower_case_check", true, 3},
      {"attach noise 5", true, 0},   // the ESC hunt drops the noise
      {"attach noise 5", false, 3},  // without it the noise is taken as the reply
      {"attach delay 600", true, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    Scenario s = QuickScenario();
    std::string error;
    ASSERT_TRUE(ApplySetting("fault", c.fault, s, error)) << error;
    Start(s);
    ASSERT_EQ(Open(19200, ZVP_PARITY_ODD, ZVP_STOP_BITS_1, 400), 0);
    EXPECT_EQ(Attach(c.escHunt), c.result);
    // The fault hits once; the next attach is answered normally.
    Close();
    ASSERT_EQ(Open(), 0);
    EXPECT_EQ(Attach(), 0);
    Close();
    sim_.reset();
  }
}

}  // namespace
}  // namespace zvpsim::testing
