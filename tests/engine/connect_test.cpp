// The connection procedure: baud search, fixed-rate attempts, progress
// texts, abort, and the hand-over to the connection completion.
#include "engine_fixture.h"

#include <algorithm>

#include "engine/run_state.h"

namespace engine_test {
namespace {

using namespace std::string_literals;

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// These build the exact status texts that Connect is expected to post, one per rate tried and one
// on success.
std::string Trying(uint32_t baud) { return "Trying to connect at " + std::to_string(baud) + " baud ..."; }
std::string Connected(uint32_t baud) { return "Connected at " + std::to_string(baud) + " baud ..."; }

class ConnectTest : public EngineTest {
 protected:
  // 19200 is passed as the port's rate, and it is the rate the search starts from in every case
  // below.
  engine::UpdateResult Run() {
    Engine().SetPortParameters(1, 19200, 1, 0, 0);
    return Engine().Connect();
  }
  // The rates at which the port was opened, in order.
  std::vector<uint32_t> OpenedRates() const {
    std::vector<uint32_t> rates;
    // The five-character prefix "open " is skipped. std::stoul stops at the following space, so
    // refused opens such as "open 38400 refused" are counted too.
    for (const auto& e : journal.Only("open ")) rates.push_back(std::stoul(e.substr(5)));
    return rates;
  }
};

// maxBaud goes to ApplyDescriptor as the permitted maximum, and tried lists the rates in the order
// they are opened. On success, the last tried rate is the one the link stays at.
struct SearchCase {
  const char* name;
  uint32_t maxBaud;
  std::vector<uint32_t> answering;
  std::vector<uint32_t> tried;
  engine::UpdateResult result;
  friend void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }
};

class BaudSearchTest : public ConnectTest, public ::testing::WithParamInterface<SearchCase> {};

// One "Trying" text is expected per rate opened, plus one "Connected" text on success. The link
// stays open and attached only when the connect succeeds.
TEST_P(BaudSearchTest, TriesUpwardFromTheStartThenDownward) {
  const SearchCase& c = GetParam();
  settings.ApplyDescriptor(0, c.maxBaud, 60, 60);
  zvp.answeringBauds = {c.answering.begin(), c.answering.end()};

  EXPECT_EQ(Run(), c.result);
  EXPECT_EQ(OpenedRates(), c.tried);
  std::vector<std::string> texts;
  for (uint32_t baud : c.tried) texts.push_back(Trying(baud));
  if (c.result == engine::UpdateResult::kOk) texts.push_back(Connected(c.tried.back()));
  EXPECT_THAT(window.StatusTexts(), ElementsAreArray(texts));
  EXPECT_EQ(Peer().IsAttached(), c.result == engine::UpdateResult::kOk);
  EXPECT_EQ(zvp.linkOpen, c.result == engine::UpdateResult::kOk);
  if (c.result == engine::UpdateResult::kOk) {
    EXPECT_EQ(Engine().BaudRate(), c.tried.back());
  }
}

// Traced cases: with a maximum of 115200 the search goes 19200, 38400, 57600 upward. A maximum of
// 9600 starts at 9600 and only goes down. With a silent target, 19200 is not retried on the way
// down. A maximum of 14400, not in the table, behaves like 19200, so 9600 is tried next.
INSTANTIATE_TEST_SUITE_P(
    Cases, BaudSearchTest,
    ::testing::Values(SearchCase{.name = "TargetAt57600",
                                 .maxBaud = 115200,
                                 .answering = {57600},
                                 .tried = {19200, 38400, 57600},
                                 .result = engine::UpdateResult::kOk},
                      SearchCase{.name = "TargetAtStartRate",
                                 .maxBaud = 115200,
                                 .answering = {19200, 57600},
                                 .tried = {19200},
                                 .result = engine::UpdateResult::kOk},
                      SearchCase{.name = "MaximumBelowStartSkips19200",
                                 .maxBaud = 9600,
                                 .answering = {300},
                                 .tried = {9600, 4800, 2400, 1200, 600, 300},
                                 .result = engine::UpdateResult::kOk},
                      SearchCase{.name = "SilentTarget",
                                 .maxBaud = 38400,
                                 .answering = {},
                                 .tried = {19200, 38400, 9600, 4800, 2400, 1200, 600, 300},
                                 .result = engine::UpdateResult::kNotConnected},
                      SearchCase{.name = "TargetAbovePermittedMaximumIsNotFound",
                                 .maxBaud = 19200,
                                 .answering = {38400},
                                 .tried = {19200, 9600, 4800, 2400, 1200, 600, 300},
                                 .result = engine::UpdateResult::kNotConnected},
                      SearchCase{.name = "MaximumNotInTableCountsAs19200",
                                 .maxBaud = 14400,
                                 .answering = {9600},
                                 .tried = {19200, 9600},
                                 .result = engine::UpdateResult::kOk}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConnectTest, EachFailedAttemptClosesTheLinkBeforeTheNextRate) {
  settings.ApplyDescriptor(0, 38400, 60, 60);
  zvp.answeringBauds = {38400};
  ASSERT_EQ(Run(), engine::UpdateResult::kOk);
  // The T1 delay is set before anything else, and each status text is posted before its open. A
  // failed attach is followed by close before the next rate, and on success the completion's
  // requests follow directly.
  EXPECT_THAT(Steps(), ElementsAre("T1 0", "post " + Trying(19200), "open 19200", "attach failed",
                                   "close", "post " + Trying(38400), "open 38400", "attach",
                                   "post " + Connected(38400), "SetFlashParameters",
                                   "ReturnTargetType"));
}

TEST_F(ConnectTest, SetsTheT1DelayFirst) {
  // The first entry of the window's timeouts is what is passed as the T1 delay, even when no rate
  // answers.
  window.timeouts[0] = 40;
  zvp.answeringBauds.clear();
  EXPECT_EQ(Run(), engine::UpdateResult::kNotConnected);
  ASSERT_FALSE(Steps().empty());
  EXPECT_EQ(Steps().front(), "T1 40");
  EXPECT_EQ(zvp.t1Ms, 40);
}

// A fixed rate is tried four times, each with its own open, attach and close, but with only one
// status text. Afterwards the link is closed and the peer's LinkId is -1.
TEST_F(ConnectTest, FixedBaudWithASilentTargetMakesFourAttempts) {
  settings.ConnectBaudText = "9600";
  zvp.answeringBauds.clear();
  EXPECT_EQ(Run(), engine::UpdateResult::kNotConnected);
  EXPECT_THAT(window.StatusTexts(), ElementsAre(Trying(9600)));
  EXPECT_EQ(OpenedRates(), std::vector<uint32_t>(4, 9600));
  EXPECT_EQ(journal.Only("attach").size(), 4u);
  EXPECT_EQ(journal.Only("close").size(), 4u);
  EXPECT_FALSE(zvp.linkOpen);
  EXPECT_EQ(Peer().LinkId(), -1);
}

TEST_F(ConnectTest, FixedBaudStopsAtTheFirstAttach) {
  settings.ConnectBaudText = "9600";
  // The attaches fail twice and then succeed, so the third attempt connects and no further attach
  // is made.
  zvp.attachResults = {3, 3, 0};
  EXPECT_EQ(Run(), engine::UpdateResult::kOk);
  EXPECT_EQ(journal.Only("attach").size(), 3u);
  EXPECT_THAT(window.StatusTexts(), ElementsAre(Trying(9600), Connected(9600)));
}

TEST_F(ConnectTest, APortThatDoesNotOpenEndsWithFiveAfterTheFirstText) {
  // Refusing both 19200 and 9600 covers the search's first rate and the fixed rate. The first
  // refused open ends Connect after one text, with no attach.
  for (const char* connectBaud : {"Auto", "9600"}) {
    SCOPED_TRACE(connectBaud);
    journal.Clear();
    window.posts.clear();
    settings.ConnectBaudText = connectBaud;
    zvp.refusedBauds = {19200, 9600};
    EXPECT_EQ(Run(), engine::UpdateResult::kPortNotOpened);
    EXPECT_EQ(window.StatusTexts().size(), 1u);
    EXPECT_EQ(journal.Only("open").size(), 1u);
    EXPECT_TRUE(journal.Only("attach").empty());
  }
}

TEST_F(ConnectTest, APortRefusingOneRateOfTheSearchEndsItWithFive) {
  settings.ApplyDescriptor(0, 115200, 60, 60);
  zvp.answeringBauds = {57600};
  // A refused rate in the middle of the search ends it with kPortNotOpened instead of moving on to
  // 57600, where the target would have answered.
  zvp.refusedBauds = {38400};
  EXPECT_EQ(Run(), engine::UpdateResult::kPortNotOpened);
  EXPECT_EQ(OpenedRates(), (std::vector<uint32_t>{19200, 38400}));
  EXPECT_FALSE(zvp.linkOpen);
}

TEST_F(ConnectTest, AnAbortBeforeTheFirstAttemptGivesSixWithoutAnAttach) {
  for (const char* connectBaud : {"Auto", "9600"}) {
    SCOPED_TRACE(connectBaud);
    journal.Clear();
    settings.ConnectBaudText = connectBaud;
    // The abort is set before Run, so neither mode opens the port or attaches.
    Engine().SetRunState(engine::RunState::AbortRequested);
    EXPECT_EQ(Run(), engine::UpdateResult::kNotConnected);
    EXPECT_TRUE(journal.Only("open").empty());
    EXPECT_TRUE(journal.Only("attach").empty());
  }
}

TEST_F(ConnectTest, AnAbortDuringTheSearchStopsItAtTheNextCheck) {
  settings.ApplyDescriptor(0, 115200, 60, 60);
  zvp.answeringBauds = {300};
  int attaches = 0;
  // The abort is raised inside the second attach, at 38400. That attempt finishes, but the check
  // before the next rate stops the search, and the link is left closed.
  zvp.onAttach = [&] {
    if (++attaches == 2) Engine().SetRunState(engine::RunState::AbortRequested);
  };
  EXPECT_EQ(Run(), engine::UpdateResult::kNotConnected);
  EXPECT_EQ(OpenedRates(), (std::vector<uint32_t>{19200, 38400}));
  EXPECT_FALSE(zvp.linkOpen);
}

TEST_F(ConnectTest, AnAbortBetweenFixedAttemptsStopsThem) {
  settings.ConnectBaudText = "4800";
  zvp.answeringBauds.clear();
  // The abort is raised during the first fixed attempt, so the other three attempts are not made.
  zvp.onAttach = [&] { Engine().SetRunState(engine::RunState::AbortRequested); };
  EXPECT_EQ(Run(), engine::UpdateResult::kNotConnected);
  EXPECT_EQ(journal.Only("attach").size(), 1u);
}

TEST_F(ConnectTest, ReturnsTheCompletionsResultUnchanged) {
  zvp.DefaultReply("ReturnTargetType", Reply::Text("OTHER-CPU"));
  EXPECT_EQ(Run(), engine::UpdateResult::kTargetTypeMismatch);
  // The completion's mismatch is returned as it is, and Connect does not close the link the
  // completion left open.
  EXPECT_TRUE(zvp.linkOpen);  // left as the completion left it
}

TEST_F(ConnectTest, StartsEachConnectionWithoutTheLastOnesTextsAndPassword) {
  // A first run leaves a program name, a target type and a password behind.
  Attached();
  // The reply carries two leading bytes and then a NUL-terminated name. ProgramName exposes only
  // "MAIN".
  zvp.Reply("ReturnProgramName", Reply::Text("\x01\x02MAIN\0"s));
  ASSERT_EQ(Engine().ReturnProgramName(), engine::ZvpResult::kSuccess);
  ASSERT_STREQ(Engine().ProgramName(), "MAIN");
  TypedPassword dialog("SECRET", window, journal);
  // Byte 27 set to 4 in the reply is what lets SubmitLevel4Password report kOk here.
  zvp.Reply("ChangePrivilegeLevel(4)", Reply::Ok().Byte(27, 4));
  ASSERT_EQ(Engine().SubmitLevel4Password(dialog), engine::UpdateResult::kOk);
  ASSERT_EQ(Engine().ReturnTargetType(), engine::ZvpResult::kSuccess);
  ASSERT_EQ(Engine().TargetType(), kTarget);
  ASSERT_EQ(Engine().CloseLink(), engine::ZvpResult::kSuccess);

  zvp.answeringBauds.clear();
  EXPECT_EQ(Run(), engine::UpdateResult::kNotConnected);
  EXPECT_STREQ(Engine().ProgramName(), "");
  EXPECT_EQ(Engine().TargetType(), "");
  const auto& kept = Peer().RequestMailbox();
  // The typed password's bytes must not appear anywhere in the request mailbox the peer keeps
  // after the new Connect.
  EXPECT_EQ(std::search(kept.begin(), kept.end(), dialog.Password().begin(),
                        dialog.Password().end()),
            kept.end());

  // A privilege request now offers no password.
  Attached();
  ASSERT_EQ(Engine().ChangePrivilegeLevel(4, nullptr), engine::ZvpResult::kSuccess);
  // Hex prints three characters per byte, so offset 60 with length 23 covers mailbox bytes 20 to
  // 27. All eight must be zero when no password is offered.
  EXPECT_EQ(Hex(LastRequest().mailbox).substr(20 * 3, 8 * 3 - 1), "00 00 00 00 00 00 00 00");
}

}  // namespace
}  // namespace engine_test
