// The attach exchange, byte for byte, on a pseudo-terminal.
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <string>

#include "bcc.h"
#include "wire.h"

#include "pty_fixture.h"

namespace zvp::testing {
namespace {

using AttachTest = PtyLinkTest;
const std::array<uint8_t, 8> kId = {0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18};

TEST_F(AttachTest, FixedFrameAndAnAcceptedReply) {
  auto target = Target([&] {
    Bytes frame = target_->Receive(24);
    target_->Send(AttachReply(kId));
    return frame;
  });
  uint32_t ids[2] = {};
  EXPECT_EQ(ZVP_Connect(linkId_, 1, nullptr, ids), 0);
  EXPECT_EQ(ToHex(target.get()),
            "1B 41 00 00 00 00 00 00 00 00 30 41 30 30 30 20 20 20 17 00 00 00 31 41");
  EXPECT_EQ(ids[0], 0x14131211u);
  EXPECT_EQ(ids[1], 0x18171615u);
}

TEST_F(AttachTest, TargetIdGoesIntoTheFrameUnderTheCheck) {
  const uint8_t targetId[8] = {'P', 'L', 'C', '-', '0', '0', '4', '2'};
  auto target = Target([&] {
    Bytes frame = target_->Receive(24);
    target_->Send(AttachReply(kId));
    return frame;
  });
  EXPECT_EQ(ZVP_Connect(linkId_, 0, targetId, nullptr), 0);
  Bytes frame = target.get();
  ASSERT_EQ(frame.size(), 24u);
  EXPECT_EQ(ToHex(Bytes(frame.begin() + 2, frame.begin() + 10)), "50 4C 43 2D 30 30 34 32");
  // The rest of the frame is the fixed layout with the check over the new id.
  EXPECT_EQ(frame, AttachReply({'P', 'L', 'C', '-', '0', '0', '4', '2'}));
}

struct ReplyCase {
  const char* name;
  Bytes reply;
  int32_t escHunt;
  int32_t result;
};

Bytes WithLowerCaseCheck(Bytes reply) {
  for (int i = 22; i < 24; ++i) reply[i] = static_cast<uint8_t>(std::tolower(reply[i]));
  return reply;
}

Bytes WithArbitraryBody() {
  Bytes reply = FromHex("99 5A 11 12 13 14 15 16 17 18 FF FE FD FC FB FA F9 F8 F7 F6 F5 F4");
  uint8_t text[2];
  FormatCheckText(BlockCheck(reply.data(), 22), text);
  reply.push_back(text[0]);
  reply.push_back(text[1]);
  return reply;
}

TEST_F(AttachTest, ReplyVariants) {
  // Built from an id whose check has a letter digit, so that case matters.
  std::array<uint8_t, 8> letterId = kId;
  auto hasLetter = [](const Bytes& r) { return std::isalpha(r[22]) || std::isalpha(r[23]); };
  for (uint8_t b = 0; !hasLetter(AttachReply(letterId)); ++b) letterId[0] = b;
  const Bytes fullReply = AttachReply(kId);
  const ReplyCase cases[] = {
      {.name = "noise before the reply is dropped by the hunt",
       .reply = Concat({FromHex("00 FF 42"), AttachReply(kId)}),
       .escHunt = 1,
       .result = ZVP_RESULT_OK},
      {.name = "noise is taken as reply bytes without the hunt",
       .reply = Concat({FromHex("00 FF 42"), AttachReply(kId)}),
       .escHunt = 0,
       .result = ZVP_RESULT_FAILED},
      {.name = "lower-case check digits are refused",
       .reply = WithLowerCaseCheck(AttachReply(letterId)),
       .escHunt = 0,
       .result = ZVP_RESULT_FAILED},
      {.name = "any body with the right check text is accepted",
       .reply = WithArbitraryBody(),
       .escHunt = 0,
       .result = ZVP_RESULT_OK},
      {.name = "a short reply times out",
       .reply = Bytes(fullReply.begin(), fullReply.begin() + 20),
       .escHunt = 0,
       .result = ZVP_RESULT_FAILED},
      {.name = "no ESC before the time-out",
       .reply = FromHex("01 02 03 04"),
       .escHunt = 1,
       .result = ZVP_RESULT_FAILED},
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    ShortTimeOut();
    auto target = Target([&] {
      target_->Receive(24);
      target_->Send(c.reply);
    });
    uint32_t ids[2] = {};
    EXPECT_EQ(ZVP_Connect(linkId_, c.escHunt, nullptr, ids), c.result);
    target.get();
    if (c.reply.size() == 24) {
      // The id words are stored before the check, so also when it fails.
      EXPECT_EQ(ids[0], wire::GetLe32(c.reply.data() + 2));
    }
    target_->ReceiveUntilQuiet(50);
  }
}

TEST_F(AttachTest, HuntGivesUpAtTheTimeOutOnALineThatNeverSendsEsc) {
  // Another device's sentences ten times a second, for far longer than the
  // time-out: the attach must fail when the time-out is over, not when the
  // talk stops.
  using Clock = std::chrono::steady_clock;
  constexpr int kTimeOutMs = 500;
  constexpr auto kTalkFor = std::chrono::seconds(8);
  ShortTimeOut(kTimeOutMs);
  std::atomic<bool> stop{false};
  auto talker = Target([&] {
    const std::string text = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
    const Bytes sentence(text.begin(), text.end());
    for (const auto end = Clock::now() + kTalkFor; !stop && Clock::now() < end;) {
      target_->Send(sentence);
      target_->ReceiveUntilQuiet(100);  // what the library sends is drained
    }
  });
  const auto start = Clock::now();
  EXPECT_EQ(ZVP_Connect(linkId_, 1, nullptr, nullptr), 3);
  const auto took = Clock::now() - start;
  stop = true;
  talker.get();
  // One break sequence (450 ms) and the time-out, with room for a slow machine.
  EXPECT_LT(took, std::chrono::milliseconds(450 + kTimeOutMs) + std::chrono::seconds(3));
}

TEST_F(AttachTest, ReplyThatCameBeforeTheFrameIsNotTheAnswer) {
  // A target still busy with an earlier attempt answers it late, while this
  // attach is in its break: that reply is no answer to the frame sent after
  // it, and the attach must not count it as a connection.
  ShortTimeOut();
  auto target = Target([&] {
    target_->Send(AttachReply(kId));
    return target_->Receive(24);
  });
  EXPECT_EQ(ZVP_Connect(linkId_, 1, nullptr, nullptr), 3);
  EXPECT_EQ(ToHex(target.get()),
            "1B 41 00 00 00 00 00 00 00 00 30 41 30 30 30 20 20 20 17 00 00 00 31 41");
}

TEST_F(AttachTest, WrongLinkIdSendsNothing) {
  for (int32_t id : {linkId_ + 1, -1}) {
    EXPECT_EQ(ZVP_Connect(id, 1, nullptr, nullptr), 3);
  }
  EXPECT_TRUE(target_->ReceiveUntilQuiet(100).empty());
  ZVP_CloseLink(-1);
  EXPECT_EQ(ZVP_Connect(linkId_, 1, nullptr, nullptr), 3) << "no link open";
}

TEST_F(AttachTest, FrameStartsOnlyAfterTheBreakAndIdleLine) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  auto target = Target([&] {
    Bytes first = target_->Receive(1);
    const auto arrived = Clock::now();
    target_->Receive(23);
    target_->Send(AttachReply(kId));
    return arrived;
  });
  EXPECT_EQ(ZVP_Connect(linkId_, 1, nullptr, nullptr), 0);
  EXPECT_GE(target.get() - start, std::chrono::milliseconds(450));
}

}  // namespace
}  // namespace zvp::testing
