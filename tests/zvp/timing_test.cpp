// Where the breaks and the T1 delay fall in attach and mailbox exchanges,
// measured on the fake clock.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "target_frames.h"
#include "zvp_fake_fixture.h"

namespace zvp::testing {
namespace {

using ::testing::ElementsAre;
using TimingTest = OpenFakeLink;

TEST_F(TimingTest, AttachFrameFollowsOneBreakAndIdleLine) {
  // The reply is fed at 460, after the purge at 450, so the purge cannot discard it.
  port_.FeedAt(460, AttachReply({}));
  EXPECT_EQ(ZVP_Connect(linkId_, 1, nullptr, nullptr), 0);
  // One break of 350, then 100 of idle line, before input is purged and the 24-byte attach frame
  // goes out.
  EXPECT_THAT(port_.Log(), ElementsAre("@0 break on", "@350 break off", "@450 purge input",
                                       "@450 write 24"));
}

TEST_F(TimingTest, FailedAttachRecoversKeepingTheLinkOpen) {
  port_.Feed(FromHex("1B 41 00"));
  // Three bytes are not a full attach reply, so the read waits the whole 3000. Output is then
  // drained and input purged, and the link stays open for CloseLink.
  EXPECT_EQ(ZVP_Connect(linkId_, 0, nullptr, nullptr), 3);
  EXPECT_THAT(port_.Log(), ElementsAre("@0 break on", "@350 break off", "@450 purge input", "@450 write 24",
                                       "@3450 read timed out after 3000", "@3450 drain",
                                       "@3450 purge input"));
  EXPECT_EQ(ZVP_CloseLink(linkId_), 0);
}

// With T1 = 25 and chunks of 15, the 30 text bytes go as two 23-byte chunks (15 + 8). The reply
// announces 20 bytes in two 10-byte chunks with length fields of 18.
TEST_F(TimingTest, T1PrecedesEveryChunkAndEveryAnswerButNotTheRequestFrame) {
  ZVP_ChangeZVPTimeout_T1(25);
  uint8_t request[32];
  ZVP_InitMbox(12, request);
  const Bytes text(30, 0x33);
  const Bytes reply(20, 0x44);
  // Feeds follow the exchange order: one ACK for each frame sent, then the reply frame and its
  // chunks.
  port_.Feed(kAck);  // request frame
  port_.Feed(kAck);  // chunk 1 of 2
  port_.Feed(kAck);  // chunk 2 of 2
  Mailbox mbox = ReplyMailbox(0x94);
  mbox[18] = 20;
  port_.Feed(ReplyFrame(mbox, 10 + 8));
  port_.Feed(TextChunk('B', reply.data(), 10, 10 + 8));
  port_.Feed(TextChunk('B', reply.data() + 10, 10, 0));

  uint8_t replyMbox[32], text_in[ZVP_REPLY_TEXT_CAPACITY], major = 9, minor = 9;
  uint16_t replyLength = 0;
  ASSERT_EQ(ZVP_ProcessMessage('M', 'B', request, 30, text.data(), replyMbox, &replyLength,
                               text_in, 15, &major, &minor),
            0);
  EXPECT_THAT(port_.Log(),
              ElementsAre("@0 write 40",                                        // request frame
                          "@25 write 23",                                      // chunk 1, whole
                          "@50 write 23",                                      // chunk 2, whole
                          "@75 write 2",                                       // ACK of the reply
                          "@100 write 2",                                      // ACK of text chunk 1
                          "@125 write 2"));                                    // ACK of text chunk 2
  EXPECT_EQ(replyLength, 20);
}

TEST_F(TimingTest, NotAcknowledgedDrainsAndDropsInputWithoutWaitingForTheTimeOut) {
  uint8_t request[32], replyMbox[32], major, minor;
  ZVP_InitMbox(5, request);
  port_.Feed(kNak);
  EXPECT_EQ(ZVP_ProcessMessage('M', 0, request, 0, nullptr, replyMbox, nullptr, nullptr, 16400,
                               &major, &minor),
            1);
  // A NAK ends the exchange at once with result 1. Output is drained and input purged at time 0,
  // without waiting for the read time-out.
  EXPECT_THAT(port_.Log(), ElementsAre("@0 write 40", "@0 drain", "@0 purge input"));
}

}  // namespace
}  // namespace zvp::testing
