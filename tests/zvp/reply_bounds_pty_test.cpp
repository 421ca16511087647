// Whatever a target announces, reply text never lands outside the caller's
// buffer. The buffer sits between guard bytes; under AddressSanitizer any
// stray write is also caught at once.
#include <gtest/gtest.h>

#include <numeric>

#include "pty_fixture.h"

namespace zvp::testing {
namespace {

constexpr std::size_t kGuard = 64;
constexpr uint8_t kGuardByte = 0xA5;

// One announced reply: the total goes into the reply mailbox, and each length field covers a chunk
// of field - 8 text bytes, so 16008 carries 16000.
struct BoundsCase {
  const char* name;
  uint16_t total;                        // announced by the reply mailbox
  std::vector<uint16_t> lengthFields;    // first from the frame, then from each trailer
  int32_t result;
};

class ReplyBoundsTest : public PtyLinkTest {};

TEST_F(ReplyBoundsTest, AnnouncementsThatDoNotFitEndWithThreeAndTouchNoGuardByte) {
  // Worked sums: 16000 + 16000 fills 32000 exactly, while 32001 is past the capacity whatever the
  // chunks carry. A 200-byte chunk exceeds the 100 still announced, and a field of 5 is below the
  // 8-byte overhead. After a 50-byte chunk, a field of 8 is an empty chunk, and a field of 0 ends
  // the text 50 bytes short.
  const BoundsCase cases[] = {
      {.name = "exactly the capacity in two chunks",
       .total = 32000, .lengthFields = {16008, 16008}, .result = ZVP_RESULT_OK},
      {.name = "more than the capacity",
       .total = 32001, .lengthFields = {16008, 16001}, .result = ZVP_RESULT_FAILED},
      {.name = "the largest total a reply can announce",
       .total = 65535, .lengthFields = {16408, 16408, 16408, 16319}, .result = ZVP_RESULT_FAILED},
      {.name = "a chunk longer than the text still announced",
       .total = 100, .lengthFields = {208}, .result = ZVP_RESULT_FAILED},
      {.name = "a length field below the chunk overhead",
       .total = 100, .lengthFields = {5}, .result = ZVP_RESULT_FAILED},
      {.name = "an empty chunk while text remains",
       .total = 100, .lengthFields = {58, 8}, .result = ZVP_RESULT_FAILED},
      {.name = "chunks that add up short of the total",
       .total = 100, .lengthFields = {58, 0}, .result = ZVP_RESULT_FAILED},
  };
  for (const BoundsCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh line per case: bytes a refused exchange left unread must not
    // reach the next one.
    ZVP_CloseLink(-1);
    // The new PtyTarget replaces the old one, which unique_ptr destroys, so the reopened link
    // starts on an empty line.
    target_ = std::make_unique<PtyTarget>(5);
    int32_t id = -1;
    ASSERT_EQ(ZVP_OpenLink(&id, 5, 19200, 8, ZVP_PARITY_ODD, ZVP_STOP_BITS_1), 0);
    // The short read time-out makes each refused exchange end quickly.
    ShortTimeOut(300);
    Mailbox withText = ReplyMailbox(0x94);
    // The total is stored low byte first: 32001 = 0x7D01 puts 0x01 at 18 and 0x7D at 19.
    withText[18] = static_cast<uint8_t>(c.total & 0xFF);
    withText[19] = static_cast<uint8_t>(c.total >> 8);
    auto target = Target([&] {
      target_->Receive(40);
      target_->Send(kAck);
      target_->Send(ReplyFrame(withText, c.lengthFields[0]));
      // Each step waits for the two-byte answer, and once one is missing the script stops sending.
      bool answered = target_->Receive(2, 500).size() == 2;
      // Send each chunk that the length fields describe, as long as the PC answers.
      for (std::size_t i = 0; answered && i < c.lengthFields.size(); ++i) {
        const uint16_t field = c.lengthFields[i];
        // A field under 8 would make field - 8 negative, so no chunk is built from it.
        if (field < 8) break;
        // Each chunk announces the next length field, and the last chunk announces 0.
        const uint16_t next = i + 1 < c.lengthFields.size() ? c.lengthFields[i + 1] : 0;
        const Bytes text(field - 8, static_cast<uint8_t>(i + 1));
        answered = target_->Send(TextChunk('B', text.data(), text.size(), next)) &&
                   target_->Receive(2, 500).size() == 2;
      }
      // Takes whatever else the library still sends, so nothing is left unread when the script
      // ends.
      target_->ReceiveUntilQuiet(50);
    });

    // The reply text area sits between two 64-byte runs of 0xA5, and the checks below require
    // those runs to be untouched.
    std::vector<uint8_t> storage(kGuard + ZVP_REPLY_TEXT_CAPACITY + kGuard, kGuardByte);
    uint8_t* replyText = storage.data() + kGuard;
    Mailbox request = Template(5);
    Mailbox reply{};
    uint8_t major, minor;
    uint16_t length = 0;
    EXPECT_EQ(ZVP_ProcessMessage('M', 0, request.data(), 0, nullptr, reply.data(), &length,
                                 replyText, 16400, &major, &minor),
              c.result);
    target.get();
    // The caller's length reports the announced total even when the reply is refused.
    EXPECT_EQ(length, c.total);
    EXPECT_TRUE(std::all_of(storage.begin(), storage.begin() + kGuard,
                            [](uint8_t b) { return b == kGuardByte; }));
    EXPECT_TRUE(std::all_of(storage.end() - kGuard, storage.end(),
                            [](uint8_t b) { return b == kGuardByte; }));
  }
}

// With null length and text pointers the library keeps the reply text itself. Two 16000-byte
// chunks reach the announced 32000, and the final answer must be 06 00.
TEST_F(ReplyBoundsTest, LibraryBufferTakesAFullReplyWhenTheCallerGivesNone) {
  Mailbox withText = ReplyMailbox(0x94);
  withText[18] = 32000 & 0xFF;
  withText[19] = 32000 >> 8;
  const Bytes text(16000, 0x3C);
  auto target = Target([&] {
    target_->Receive(40);
    target_->Send(kAck);
    target_->Send(ReplyFrame(withText, 16008));
    target_->Receive(2);
    target_->Send(TextChunk('B', text.data(), text.size(), 16008));
    target_->Receive(2);
    target_->Send(TextChunk('B', text.data(), text.size(), 0));
    return target_->Receive(2);
  });
  Mailbox request = Template(5);
  Mailbox reply{};
  uint8_t major, minor;
  EXPECT_EQ(ZVP_ProcessMessage('M', 0, request.data(), 0, nullptr, reply.data(), nullptr, nullptr,
                               16400, &major, &minor),
            0);
  EXPECT_EQ(ToHex(target.get()), "06 00");
}

}  // namespace
}  // namespace zvp::testing
