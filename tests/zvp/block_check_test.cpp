// The block check and the mailbox templates.
#include <gtest/gtest.h>

#include <random>

#include "bcc.h"
#include "target_frames.h"
#include "zvp.h"

namespace zvp::testing {
namespace {

// From start value 0: 0 ^ 'a' (0x61) rotated left by one is 0xC2. Then 0xC2 ^ 0x62 = 0xA0, which
// rotates to 0x41. Then 0x41 ^ 0x63 = 0x22, which rotates to 0x44.
TEST(BlockCheck, KnownValues) {
  const uint8_t abc[] = {'a', 'b', 'c'};
  EXPECT_EQ(BlockCheck(abc, 1), 0xC2);
  EXPECT_EQ(BlockCheck(abc, 2), 0x41);
  EXPECT_EQ(BlockCheck(abc, 3), 0x44);
  EXPECT_EQ(BlockCheck(abc, 0, 0x5A), 0x5A) << "an empty run gives the start value";
  // Bit 7 moves round to bit 0.
  const uint8_t high[] = {0x80};
  EXPECT_EQ(BlockCheck(high, 1), 0x01);
  // The fixed attach frame's bytes 0-21.
  const Bytes attach = FromHex("1B 41 00 00 00 00 00 00 00 00 30 41 30 30 30 20 20 20 17 00 00 00");
  // FormatCheckText turns 0x1A into "1A", bytes 31 41, which are the last two bytes of the fixed
  // attach frame.
  EXPECT_EQ(BlockCheck(attach.data(), attach.size()), 0x1A);
}

// Passing one piece's result as the start value of the next continues the same check. So 2 + 5 + 5
// bytes gives the same value as all 12 bytes at once.
TEST(BlockCheck, ChainsAcrossPieces) {
  const Bytes whole = FromHex("1B 42 01 02 03 04 05 17 00 00 00 00");
  const uint8_t a = BlockCheck(whole.data(), 2);
  const uint8_t b = BlockCheck(whole.data() + 2, 5, a);
  EXPECT_EQ(BlockCheck(whole.data() + 7, 5, b), BlockCheck(whole.data(), whole.size()));
}

// The check as defined, one byte at a time.
uint8_t DefinedCheck(const uint8_t* data, std::size_t size, uint8_t v) {
  for (std::size_t i = 0; i < size; ++i) {
    v = static_cast<uint8_t>(v ^ data[i]);
    v = static_cast<uint8_t>((v << 1) | (v >> 7));
  }
  return v;
}

TEST(BlockCheck, WordWiseEqualsTheDefinitionAtEveryLengthAndAlignment) {
  // A fixed seed gives the same data on every run, so any failure can be repeated.
  std::mt19937 random(20240611);
  // The 16 extra bytes leave room for offset 3 plus the longest size tested, 16408.
  Bytes data(16400 + 16);
  for (uint8_t& b : data) b = static_cast<uint8_t>(random());
  // Offsets 0 to 7 cover every alignment within an 8-byte word. Sizes 0 to 80 cover short tails
  // and several whole words. The start values 0x80 and 0xFF make the rotation carry the high bit.
  for (std::size_t offset = 0; offset < 8; ++offset) {
    for (std::size_t size = 0; size <= 80; ++size) {
      for (uint8_t start : {0x00, 0x01, 0x80, 0xA5, 0xFF}) {
        ASSERT_EQ(BlockCheck(data.data() + offset, size, start),
                  DefinedCheck(data.data() + offset, size, start))
            << "offset " << offset << ", size " << size << ", start " << int{start};
      }
    }
  }
  // These lengths lie around the 16400-byte text chunk and 16408, the chunk's size on the wire.
  for (std::size_t size : {16400u, 16401u, 16407u, 16408u}) {
    EXPECT_EQ(BlockCheck(data.data() + 3, size), DefinedCheck(data.data() + 3, size, 0)) << size;
  }
  // A single set bit in each position of a word shows each column's rotation.
  for (std::size_t bit = 0; bit < 64; ++bit) {
    uint8_t word[8] = {};
    word[bit / 8] = static_cast<uint8_t>(1u << (bit % 8));
    EXPECT_EQ(BlockCheck(word, sizeof word, 0x3C), DefinedCheck(word, sizeof word, 0x3C)) << bit;
  }
}

TEST(BlockCheck, CheckTextIsUpperCaseHex) {
  uint8_t text[2];
  // The output is two upper-case hex digits, high nibble first.
  FormatCheckText(0x1A, text);
  EXPECT_EQ(text[0], '1');
  EXPECT_EQ(text[1], 'A');
  FormatCheckText(0xF0, text);
  EXPECT_EQ(text[0], 'F');
  EXPECT_EQ(text[1], '0');
}

TEST(MailboxTemplates, EighteenTemplatesByteForByte) {
  const char* expected[18] = {
      "00 00 00 00 00 00 00 C0 10 3A 00 00 10 3E 00 00 01 01 00 00 00 00 00 00 10 40 01 00 00 00 00 00",
      "00 00 00 00 00 00 00 C0 10 3A 00 00 10 0A 00 00 01 01 22 00 00 00 00 00 00 00 00 00 00 00 00 00",
      "00 00 00 00 00 00 00 C0 10 3A 00 00 10 0A 00 00 01 01 21 04 00 00 00 00 00 00 00 00 00 00 00 00",
      "00 00 00 00 00 00 00 C0 10 3A 00 00 10 0A 00 00 01 01 20 02 00 00 00 00 00 00 00 00 00 40 00 00",
      "00 00 00 00 00 00 00 C0 10 3A 00 00 10 0A 00 00 01 01 43 00 00 00 00 00 00 00 00 00 00 00 00 00",
      "00 00 00 00 00 00 00 C0 10 3A 00 00 10 0A 00 00 01 01 03 00 00 00 00 00 00 00 00 00 00 00 00 00",
      "00 00 00 00 00 00 00 C0 10 3A 00 00 10 0A 00 00 01 01 37 00 00 00 00 00 00 00 00 00 00 00 00 00",
      "00 00 00 00 00 00 00 C0 10 3A 00 00 10 0A 00 00 01 01 35 00 00 00 00 00 00 00 00 00 00 00 00 00",
      "00 00 00 00 00 00 00 C0 10 3A 00 00 10 3E 00 00 01 01 01 51 56 58 4A 00 00 00 00 00 00 00 00 00",
      "00 00 00 00 00 00 00 C0 10 3A 00 00 10 3E 00 00 01 01 03 00 00 00 00 00 00 00 00 00 00 00 00 00",
      "00 00 00 00 00 00 00 C0 10 3A 00 00 10 3E 00 00 01 01 00 00 00 00 10 27 E8 03 01 00 00 00 00 00",
      "00 00 00 00 00 00 00 C0 10 3A 00 00 10 3E 00 00 01 01 FF 00 00 00 00 00 00 00 00 00 00 00 00 00",
      "00 00 00 00 00 00 00 80 10 3A 00 00 10 3E 00 00 00 01 00 00 00 00 00 00 01 01 02 00 00 00 00 00",
      "00 00 00 00 00 00 00 C0 10 3A 00 00 10 0A 00 00 01 01 39 01 00 00 00 00 00 00 00 00 00 00 00 00",
      "00 00 00 00 00 00 00 C0 10 3A 00 00 10 0A 00 00 01 01 39 02 00 00 00 00 00 00 00 00 00 00 00 00",
      "00 00 00 00 00 00 00 C0 10 3A 00 00 10 0A 00 00 01 01 23 00 00 00 00 00 00 00 00 00 00 00 00 00",
      "00 00 00 00 00 00 00 C0 10 3A 00 00 10 0A 00 00 01 01 62 00 00 00 00 00 00 00 00 00 00 00 00 00",
      "00 00 00 00 00 00 00 C0 10 3A 00 00 10 0A 00 00 01 01 64 00 00 00 00 00 00 00 00 00 00 00 00 00",
  };
  // Valid indexes are 0 to 17. Each fills all 32 bytes of the mailbox and returns 0.
  for (int i = 0; i < 18; ++i) {
    uint8_t mailbox[32];
    ASSERT_EQ(ZVP_InitMbox(i, mailbox), 0);
    EXPECT_EQ(ToHex(mailbox, 32), expected[i]) << "template " << i;
  }
}

TEST(MailboxTemplates, IndexOutsideTheTableLeavesTheMailboxUntouched) {
  // Indexes below 0 or above 17 return 3. The 0xEE fill shows that not one of the 32 bytes was
  // written.
  for (int32_t index : {-1, 18, 1000}) {
    uint8_t mailbox[32];
    std::fill(std::begin(mailbox), std::end(mailbox), 0xEE);
    EXPECT_EQ(ZVP_InitMbox(index, mailbox), 3);
    EXPECT_EQ(std::count(std::begin(mailbox), std::end(mailbox), 0xEE), 32);
  }
  // A null mailbox is refused with 3 even for a valid index.
  EXPECT_EQ(ZVP_InitMbox(0, nullptr), 3);
}

}  // namespace
}  // namespace zvp::testing
