// Mailbox exchanges, byte for byte, on a pseudo-terminal.
#include <gtest/gtest.h>

#include <numeric>

#include "bcc.h"

#include "pty_fixture.h"

namespace zvp::testing {
namespace {

// Each test runs one or more ZVP_ProcessMessage exchanges against a target thread on the
// pseudo-terminal. The reply mailbox and reply text buffer are reused across exchanges.
class MailboxTest : public PtyLinkTest {
 protected:
  struct Outcome {
    int32_t result;
    uint8_t major, minor;
    uint16_t replyLength;
  };
  // Runs one exchange with msgType 'M' and maxChunk 16400 unless told otherwise.
  Outcome Exchange(Mailbox& request, const Bytes& text = {}, uint8_t textType = 'B',
                   uint16_t maxChunk = 16400, int32_t msgType = 'M') {
    Outcome o{};
    // The 0xEE fills make any output the library left unwritten visible.
    o.major = o.minor = 0xEE;
    o.replyLength = 0xEEEE;
    // The text length is cast to uint16_t. The reply length, major and minor come back through the
    // Outcome fields.
    o.result = ZVP_ProcessMessage(msgType, textType, request.data(),
                                  static_cast<uint16_t>(text.size()), text.data(), reply_.data(),
                                  &o.replyLength, replyText_.data(), maxChunk, &o.major, &o.minor);
    return o;
  }
  Mailbox reply_{};
  // The three-chunk reply case (16000 + 15000 + 1000 = 32000 bytes) is named as filling this
  // buffer.
  std::vector<uint8_t> replyText_ = std::vector<uint8_t>(ZVP_REPLY_TEXT_CAPACITY);
};

Bytes Pattern(std::size_t n) {
  Bytes b(n);
  // The i / 251 term shifts the sequence every 251 bytes, so chunks taken at different offsets
  // differ. For example, byte 251 is (1757 + 1) & 0xFF = 222.
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 7 + i / 251);
  return b;
}

TEST_F(MailboxTest, PlainRequestAndPlainReply) {
  Mailbox request = Template(5);
  Mailbox plain = ReplyMailbox(0xC0);
  plain[20] = 0x42;
  auto target = Target([&] {
    Bytes frame = target_->Receive(40);
    target_->Send(kAck);
    target_->Send(ReplyFrame(plain));
    Bytes answer = target_->Receive(2);
    return std::make_pair(frame, answer);
  });
  Outcome o = Exchange(request);
  auto [frame, answer] = target.get();
  EXPECT_EQ(o.result, 0);
  EXPECT_EQ(o.major, 0);
  EXPECT_EQ(o.minor, 0);
  EXPECT_EQ(o.replyLength, 0);
  // The request frame is 40 bytes: ESC and the message letter, the 32-byte mailbox at bytes 2 to
  // 33, 0x17 at 34, the text type at 35 (0 here, with no text), three zero bytes, then the check.
  EXPECT_EQ(ToHex(frame),
            "1B 4D 00 00 00 00 00 00 00 C0 10 3A 00 00 10 0A 00 00 01 01 03 00 00 00 00 00 00 00 "
            "00 00 00 00 00 00 17 00 00 00 00 " + ToHex(&frame[39], 1));
  // Byte 39 is the block check over bytes 0 to 38.
  EXPECT_EQ(frame[39], BlockCheck(frame.data(), 39));
  // The library acknowledges the reply frame with 06 00.
  EXPECT_EQ(ToHex(answer), "06 00");
  EXPECT_EQ(reply_, plain);
}

TEST_F(MailboxTest, TextGoesOutInAnnouncedAcknowledgedChunks) {
  Mailbox request = Template(12);
  const Bytes text = Pattern(40000);
  auto target = Target([&] {
    std::vector<Bytes> seen;
    seen.push_back(target_->Receive(40));
    target_->Send(kAck);
    // 40000 bytes with chunks of at most 16400 go out as 16400 + 16400 + 7200. Each is 8 bytes
    // longer on the wire and is acknowledged before the next is sent.
    for (std::size_t size : {16400u, 16400u, 7200u}) {
      seen.push_back(target_->Receive(size + 8));
      target_->Send(kAck);
    }
    target_->Send(ReplyFrame(ReplyMailbox(0xC0)));
    seen.push_back(target_->Receive(2));
    return seen;
  });
  Outcome o = Exchange(request, text, 'T');
  std::vector<Bytes> seen = target.get();
  ASSERT_EQ(o.result, 0);
  ASSERT_EQ(seen.size(), 5u);

  // The caller's mailbox now carries the length 40000 (0x9C40) at bytes 18-19.
  EXPECT_EQ(request[18], 0x40);
  EXPECT_EQ(request[19], 0x9C);
  EXPECT_EQ(seen[0], MailboxFrame('M', request, 'T', 16408));
  // Byte 35 is 'T'. Bytes 36 and 37 announce 16408 (0x4018) little-endian, which is the first
  // chunk's size plus 8.
  EXPECT_EQ(ToHex(&seen[0][35], 4), "54 18 40 00");
  EXPECT_EQ(seen[1], TextChunk('T', text.data(), 16400, 16408));
  // Each chunk announces the size on the wire of the next one: 7208 for the last 7200 bytes.
  EXPECT_EQ(seen[2], TextChunk('T', text.data() + 16400, 16400, 7208));
  EXPECT_EQ(seen[3], TextChunk('T', text.data() + 32800, 7200, 0));
  EXPECT_EQ(ToHex(&seen[3][7200 + 2], 5), "17 00 00 00 00") << "the last trailer announces nothing";
  EXPECT_EQ(ToHex(seen[4]), "06 00");
}

TEST_F(MailboxTest, ChunkSizeZeroSendsNoText) {
  Mailbox request = Template(12);
  auto target = Target([&] {
    Bytes frame = target_->Receive(40);
    target_->Send(kAck);
    target_->Send(ReplyFrame(ReplyMailbox(0xC0)));
    target_->Receive(2);
    return frame;
  });
  // With maxChunk 0, the frame keeps text type 'B' but announces length 0, and no chunk is sent.
  Outcome o = Exchange(request, Pattern(10), 'B', 0);
  Bytes frame = target.get();
  EXPECT_EQ(o.result, 0);
  EXPECT_EQ(ToHex(&frame[35], 4), "42 00 00 00");
  EXPECT_EQ(request[18], 10) << "the mailbox still states the text length";
}

TEST_F(MailboxTest, InvalidLettersSendNothing) {
  const struct { int32_t msgType; uint8_t textType; int index; } cases[] = {
      {'X', 'B', 5}, {0x14D, 'B', 5}, {'M', 'Z', 12}, {'M', 0, 12}};
  for (const auto& c : cases) {
    Mailbox request = Template(c.index);
    EXPECT_EQ(Exchange(request, Pattern(4), c.textType, 16400, c.msgType).result, 3)
        << c.msgType << " " << c.textType;
  }
  // A refusal returns 3 before anything is written to the line.
  EXPECT_TRUE(target_->ReceiveUntilQuiet(100).empty());
}

TEST_F(MailboxTest, EveryFrameLetterIsAccepted) {
  for (uint8_t letter : {'F', 'I', 'M', 'U'}) {
    Mailbox request = Template(1);
    auto target = Target([&] {
      Bytes frame = target_->Receive(40);
      target_->Send(kAck);
      target_->Send(ReplyFrame(ReplyMailbox(0xC0)));
      target_->Receive(2);
      return frame;
    });
    EXPECT_EQ(Exchange(request, {}, 0, 16400, letter).result, 0);
    // The message letter goes into frame byte 1 as given.
    EXPECT_EQ(target.get()[1], letter);
  }
}

TEST_F(MailboxTest, RequestWithoutTextBufferIgnoresTheTextType) {
  Mailbox request = Template(5);
  auto target = Target([&] {
    Bytes frame = target_->Receive(40);
    target_->Send(kAck);
    target_->Send(ReplyFrame(ReplyMailbox(0xC0)));
    target_->Receive(2);
    return frame;
  });
  // With no text, the invalid text type 'Z' does not matter, and frame byte 35 is 0.
  EXPECT_EQ(Exchange(request, {}, 'Z').result, 0);
  EXPECT_EQ(target.get()[35], 0);
}

TEST_F(MailboxTest, AnythingButAckFromTheTargetEndsWithOne) {
  // The first byte decides: 06 with any second byte is an acknowledgement.
  const struct { const char* name; int nakAt; Bytes answer; int32_t result; } cases[] = {
      {.name = "request frame refused",
       .nakAt = 0, .answer = kNak, .result = ZVP_RESULT_NOT_ACKED},
      {.name = "second chunk refused",
       .nakAt = 2, .answer = FromHex("00 06"), .result = ZVP_RESULT_NOT_ACKED},
      {.name = "odd second byte still acknowledges",
       .nakAt = -1, .answer = FromHex("06 FF"), .result = ZVP_RESULT_OK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Mailbox request = Template(12);
    auto target = Target([&] {
      target_->Receive(40);
      target_->Send(c.nakAt == 0 ? c.answer : FromHex("06 FF"));
      if (c.nakAt == 0) return;
      target_->Receive(18);
      target_->Send(FromHex("06 FF"));
      target_->Receive(18);
      target_->Send(c.nakAt == 2 ? c.answer : FromHex("06 FF"));
      if (c.nakAt == 2) return;
      target_->Receive(8 + 4);
      target_->Send(FromHex("06 FF"));
      target_->Send(ReplyFrame(ReplyMailbox(0xC0)));
      target_->Receive(2);
    });
    // 24 bytes of text with maxChunk 10 travel as chunks of 10, 10 and 4, which are 18, 18 and 12
    // bytes on the wire. A refusal ends the exchange at once, since the target thread stops
    // answering.
    EXPECT_EQ(Exchange(request, Pattern(24), 'C', 10).result, c.result);
    target.get();
  }
}

TEST_F(MailboxTest, ErrorReplyIsAcknowledgedAndGivesItsStatus) {
  Mailbox error = ReplyMailbox(0xD1);
  error[18] = 0x05;
  error[19] = 0x02;
  error[5] = 0x20;  // the error type wins over the rejected bit
  Mailbox request = Template(9);
  auto target = Target([&] {
    target_->Receive(40);
    // The request frame is acknowledged with kAck, and the error reply then arrives as an ordinary
    // reply frame.
    target_->Send(kAck);
    target_->Send(ReplyFrame(error));
    return target_->Receive(2);
  });
  Outcome o = Exchange(request);
  // An error reply is still acknowledged and copied to reply_. Result 2 carries major and minor
  // from reply bytes 18 and 19.
  EXPECT_EQ(ToHex(target.get()), "06 00");
  EXPECT_EQ(o.result, 2);
  EXPECT_EQ(o.major, 5);
  EXPECT_EQ(o.minor, 2);
  EXPECT_EQ(reply_, error);
}

TEST_F(MailboxTest, RejectedBitGivesFour) {
  Mailbox rejected = ReplyMailbox(0x94);
  rejected[5] = 0x21;
  rejected[18] = 0x05;
  Mailbox request = Template(9);
  auto target = Target([&] {
    target_->Receive(40);
    target_->Send(kAck);
    // The frame announces 13 bytes of text, but the target sends no chunk, and the library reads
    // none for a rejected reply.
    target_->Send(ReplyFrame(rejected, 13));
    return target_->Receive(2);
  });
  Outcome o = Exchange(request);
  EXPECT_EQ(ToHex(target.get()), "06 00");
  // Result 4, with major left at 0.
  EXPECT_EQ(o.result, 4);
  EXPECT_EQ(o.major, 0);
  EXPECT_EQ(o.replyLength, 0) << "no text is taken from a rejected reply";
}

TEST_F(MailboxTest, ReplyTextInOneOrSeveralChunks) {
  const struct { const char* name; std::vector<std::size_t> chunks; } cases[] = {
      {"one chunk of 100", {100}},
      {"three chunks filling the whole reply buffer", {16000, 15000, 1000}},
      {"nothing announced", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t total = std::accumulate(c.chunks.begin(), c.chunks.end(), std::size_t{0});
    const Bytes text = Pattern(total);
    Mailbox withText = ReplyMailbox(0x94);
    withText[18] = static_cast<uint8_t>(total & 0xFF);
    withText[19] = static_cast<uint8_t>(total >> 8);
    Mailbox request = Template(3);
    auto target = Target([&] {
      std::vector<Bytes> answers;
      target_->Receive(40);
      target_->Send(kAck);
      // The reply mailbox holds the total text length little-endian at bytes 18 and 19. The reply
      // frame announces the first chunk's size plus 8, each chunk announces the next, and the last
      // announces 0.
      target_->Send(ReplyFrame(withText, c.chunks.empty() ? 0 : c.chunks[0] + 8));
      answers.push_back(target_->Receive(2));
      std::size_t offset = 0;
      for (std::size_t i = 0; i < c.chunks.size(); ++i) {
        uint16_t next = i + 1 < c.chunks.size() ? c.chunks[i + 1] + 8 : 0;
        target_->Send(TextChunk('B', text.data() + offset, c.chunks[i], next));
        offset += c.chunks[i];
        answers.push_back(target_->Receive(2));
      }
      return answers;
    });
    // The 0xEE fill shows that no byte is written past the announced total.
    std::fill(replyText_.begin(), replyText_.end(), 0xEE);
    Outcome o = Exchange(request);
    std::vector<Bytes> answers = target.get();
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.replyLength, total);
    EXPECT_TRUE(std::equal(text.begin(), text.end(), replyText_.begin()));
    // In the full-buffer case, total equals the buffer size, so there is no byte after it to
    // check.
    if (total < replyText_.size()) {
      EXPECT_EQ(replyText_[total], 0xEE);
    }
    ASSERT_EQ(answers.size(), c.chunks.size() + 1);
    // The reply frame and every chunk are each acknowledged with 06 00.
    for (const Bytes& a : answers) EXPECT_EQ(ToHex(a), "06 00");
  }
}

TEST_F(MailboxTest, DamagedReplyFrameIsNotAcknowledged) {
  Bytes frame = ReplyFrame(ReplyMailbox(0xC0));
  // Flipping one bit of the check byte makes the library send nothing at all, not even a NAK, and
  // return 3. The target waits for 300 ms of quiet to make sure.
  frame[39] ^= 0x01;
  Mailbox request = Template(5);
  auto target = Target([&] {
    target_->Receive(40);
    target_->Send(kAck);
    target_->Send(frame);
    return target_->ReceiveUntilQuiet(300);
  });
  EXPECT_EQ(Exchange(request).result, 3);
  EXPECT_TRUE(target.get().empty());
}

TEST_F(MailboxTest, DamagedReplyChunkIsRefusedWithNak) {
  Mailbox withText = ReplyMailbox(0x94);
  withText[18] = 20;
  Bytes chunk = TextChunk('B', Pattern(20).data(), 20, 0);
  // A corrupted data byte in the chunk is answered with NAK 15 00 and result 3. The reply mailbox,
  // already accepted and acknowledged, stays in reply_.
  chunk[7] ^= 0x40;
  Mailbox request = Template(5);
  auto target = Target([&] {
    target_->Receive(40);
    target_->Send(kAck);
    target_->Send(ReplyFrame(withText, 28));
    Bytes ack = target_->Receive(2);
    target_->Send(chunk);
    return std::make_pair(ack, target_->Receive(2));
  });
  Outcome o = Exchange(request);
  auto [ack, nak] = target.get();
  EXPECT_EQ(o.result, 3);
  EXPECT_EQ(ToHex(ack), "06 00");
  EXPECT_EQ(ToHex(nak), "15 00");
  EXPECT_EQ(reply_, withText) << "the reply mailbox arrived intact before the text failed";
}

TEST_F(MailboxTest, NoAnswerTimesOut) {
  // No target thread answers, so the exchange ends at the short time-out. The whole 40-byte frame
  // was still sent and is read afterwards.
  ShortTimeOut();
  Mailbox request = Template(5);
  EXPECT_EQ(Exchange(request).result, 3);
  EXPECT_EQ(target_->Receive(40).size(), 40u);
}

TEST_F(MailboxTest, NoLinkFailsAtTheFirstWrite) {
  ZVP_CloseLink(-1);
  Mailbox request = Template(5);
  EXPECT_EQ(Exchange(request).result, 3);
}

TEST_F(MailboxTest, NullRequiredPointersAreRefused) {
  Mailbox request = Template(5);
  uint8_t status = 0;
  // Each call leaves out one required pointer: major, the request mailbox, or the text when a
  // length of 10 is announced. All three return 3 and nothing reaches the line.
  EXPECT_EQ(ZVP_ProcessMessage('M', 0, request.data(), 0, nullptr, reply_.data(), nullptr, nullptr,
                               16400, nullptr, &status),
            3);
  EXPECT_EQ(ZVP_ProcessMessage('M', 0, nullptr, 0, nullptr, reply_.data(), nullptr, nullptr,
                               16400, &status, &status),
            3);
  Mailbox textRequest = Template(12);
  EXPECT_EQ(ZVP_ProcessMessage('M', 'B', textRequest.data(), 10, nullptr, reply_.data(), nullptr,
                               nullptr, 16400, &status, &status),
            3)
      << "text announced but none given";
  EXPECT_TRUE(target_->ReceiveUntilQuiet(100).empty());
}

TEST_F(MailboxTest, VanishedTargetEndsTheExchangeAtOnceAndTheLibraryRecovers) {
  // With a 20-second read time-out, finishing in under 10 seconds shows that the hang-up ended the
  // exchange, not the time-out.
  ASSERT_EQ(ZVP_ChangeCOMTimeout(20000, nullptr), 0);
  Mailbox request = Template(5);
  auto target = Target([&] {
    target_->Receive(40);
    target_->Send(kAck);
    target_->HangUp();
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Exchange(request).result, 3);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10))
      << "a vanished device is not a time-out";
  target.get();

  EXPECT_EQ(ZVP_CloseLink(-1), 0);
  // A new target on port 5 and a fresh open show that a normal exchange works again after the
  // hang-up.
  target_ = std::make_unique<PtyTarget>(5);
  int32_t id = -1;
  ASSERT_EQ(ZVP_OpenLink(&id, 5, 19200, 8, 0, 0), 0);
  auto again = Target([&] {
    target_->Receive(40);
    target_->Send(kAck);
    target_->Send(ReplyFrame(ReplyMailbox(0xC0)));
    target_->Receive(2);
  });
  EXPECT_EQ(Exchange(request).result, 0);
  again.get();
}

}  // namespace
}  // namespace zvp::testing
