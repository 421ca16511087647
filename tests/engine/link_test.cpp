// The engine's thin link operations and what they keep of the link.
#include "engine_fixture.h"

namespace engine_test {
namespace {

using ::testing::ElementsAre;

class LinkTest : public EngineTest {};

TEST_F(LinkTest, OpenPassesThePortParametersWithEightDataBits) {
  // Whatever values are passed, the open is expected to carry eight data bits.
  Engine().SetPortParameters(4, 9600, 2, 5, 2);
  EXPECT_EQ(Engine().OpenLink(), engine::ZvpResult::kSuccess);
  EXPECT_EQ(zvp.openPort, 4);
  EXPECT_EQ(zvp.openBaud, 9600u);
  EXPECT_EQ(zvp.openDataBits, 8);
  EXPECT_EQ(zvp.openParity, 2);
  EXPECT_EQ(zvp.openStopBits, 2);
  EXPECT_NE(Peer().LinkId(), -1);
  EXPECT_EQ(Peer().LastLinkResult(), engine::ZvpResult::kSuccess);
}

// The second open with a different baud never reaches the library: the journal holds one open and
// the baud stays 19200, yet kSuccess is returned.
TEST_F(LinkTest, OpenWhileOpenChangesNothing) {
  Engine().SetPortParameters(1, 19200, 1, 0, 0);
  ASSERT_EQ(Engine().OpenLink(), engine::ZvpResult::kSuccess);
  Engine().SetPortParameters(1, 9600, 1, 0, 0);
  EXPECT_EQ(Engine().OpenLink(), engine::ZvpResult::kSuccess);
  EXPECT_THAT(Steps(), ElementsAre("open 19200"));
  EXPECT_EQ(zvp.openBaud, 19200u);
}

TEST_F(LinkTest, FailedOpenLeavesNoLink) {
  zvp.refusedBauds = {19200};
  Engine().SetPortParameters(1, 19200, 1, 0, 0);
  EXPECT_EQ(Engine().OpenLink(), engine::ZvpResult::kFailure);
  EXPECT_EQ(Peer().LastLinkResult(), engine::ZvpResult::kFailure);
  EXPECT_EQ(Peer().LinkId(), -1);
  // An attach after a failed open fails without reaching Connect, since the journal holds no
  // attach entry.
  EXPECT_EQ(Engine().Attach(), engine::ZvpResult::kFailure);
  EXPECT_THAT(Steps(), ElementsAre("open 19200 refused"));
}

// With no link, the engine answers kFailure by itself; the empty journal shows that no library
// function was called.
TEST_F(LinkTest, WithoutALinkCloseResetAndAttachReturnThreeAndCallNothing) {
  EXPECT_EQ(Engine().CloseLink(), engine::ZvpResult::kFailure);
  EXPECT_EQ(Engine().ResetLink(), engine::ZvpResult::kFailure);
  EXPECT_EQ(Engine().Attach(), engine::ZvpResult::kFailure);
  EXPECT_FALSE(Peer().IsAttached());
  EXPECT_TRUE(Steps().empty());
}

TEST_F(LinkTest, CloseForgetsTheLinkAndTheAttachWhateverItsResult) {
  Attached();
  ASSERT_TRUE(Peer().IsAttached());
  zvp.linkOpen = false;  // the library has lost the link: its close fails
  // The engine drops its link id and its attach state even though the library's close failed.
  EXPECT_EQ(Engine().CloseLink(), engine::ZvpResult::kFailure);
  EXPECT_EQ(Peer().LastLinkResult(), engine::ZvpResult::kFailure);
  EXPECT_EQ(Peer().LinkId(), -1);
  EXPECT_FALSE(Peer().IsAttached());
}

TEST_F(LinkTest, ResetKeepsTheLink) {
  Attached();
  EXPECT_EQ(Engine().ResetLink(), engine::ZvpResult::kSuccess);
  EXPECT_TRUE(zvp.linkOpen);
  EXPECT_THAT(Steps(), ElementsAre("reset"));
}

// The engine's target id keeps only seven of the eight bytes, followed by a zero, so it reads as
// the C string "CPU-123". The caller's words still carry all eight bytes.
TEST_F(LinkTest, AttachKeepsTheReplyIdWithItsEighthByteZero) {
  zvp.attachReplyId = {'C', 'P', 'U', '-', '1', '2', '3', '4'};
  Engine().SetPortParameters(1, 19200, 1, 0, 0);
  ASSERT_EQ(Engine().OpenLink(), engine::ZvpResult::kSuccess);
  uint32_t words[2] = {0, 0};
  EXPECT_EQ(Engine().Attach(nullptr, words), engine::ZvpResult::kSuccess);
  EXPECT_TRUE(Peer().IsAttached());
  const auto& id = Peer().TargetId();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(id.data())), "CPU-123");
  EXPECT_EQ(words[0], 0x2D555043u);  // "CPU-", little-endian
  EXPECT_EQ(words[1], 0x34333231u);  // "1234": the caller gets the words whole
}

TEST_F(LinkTest, FailedAttachKeepsTheLinkOpenAndUnattached) {
  zvp.answeringBauds.clear();
  Engine().SetPortParameters(1, 19200, 1, 0, 0);
  ASSERT_EQ(Engine().OpenLink(), engine::ZvpResult::kSuccess);
  EXPECT_EQ(Engine().Attach(), engine::ZvpResult::kFailure);
  EXPECT_FALSE(Peer().IsAttached());
  EXPECT_TRUE(zvp.linkOpen);
}

// The hunt flag is read from the descriptor at each attach: 1 normally, and 0 once SkipPreparation
// is set.
TEST_F(LinkTest, AttachHuntsForTheFrameStartUnlessTheModuleSkipsPreparation) {
  Attached();
  EXPECT_EQ(zvp.lastEscHunt, 1);
  descriptor.SkipPreparation = true;
  EXPECT_EQ(Engine().Attach(), engine::ZvpResult::kSuccess);
  EXPECT_EQ(zvp.lastEscHunt, 0);
}

// Scoping the engine makes its destructor run before the checks; the journal then shows exactly
// one open followed by a close.
TEST_F(LinkTest, DestroyingTheEngineClosesItsLink) {
  {
    engine::CUpdateEngine engine(window, descriptor, settings, zvp.Table(), clock);
    engine.SetPortParameters(1, 19200, 1, 0, 0);
    ASSERT_EQ(engine.OpenLink(), engine::ZvpResult::kSuccess);
  }
  EXPECT_FALSE(zvp.linkOpen);
  EXPECT_THAT(Steps(), ElementsAre("open 19200", "close"));
}

}  // namespace
}  // namespace engine_test
