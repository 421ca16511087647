// The block check and the mailbox templates.
#include <gtest/gtest.h>

#include "bcc.h"
#include "target_frames.h"
#include "zvp.h"

namespace zvp::testing {
namespace {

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
  EXPECT_EQ(BlockCheck(attach.data(), attach.size()), 0x1A);
}

TEST(BlockCheck, ChainsAcrossPieces) {
  const Bytes whole = FromHex("1B 42 01 02 03 04 05 17 00 00 00 00");
  const uint8_t a = BlockCheck(whole.data(), 2);
  const uint8_t b = BlockCheck(whole.data() + 2, 5, a);
  EXPECT_EQ(BlockCheck(whole.data() + 7, 5, b), BlockCheck(whole.data(), whole.size()));
}

TEST(BlockCheck, CheckTextIsUpperCaseHex) {
  uint8_t text[2];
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
  for (int i = 0; i < 18; ++i) {
    uint8_t mailbox[32];
    ASSERT_EQ(ZVP_InitMbox(i, mailbox), 0);
    EXPECT_EQ(ToHex(mailbox, 32), expected[i]) << "template " << i;
  }
}

TEST(MailboxTemplates, IndexOutsideTheTableLeavesTheMailboxUntouched) {
  for (int32_t index : {-1, 18, 1000}) {
    uint8_t mailbox[32];
    std::fill(std::begin(mailbox), std::end(mailbox), 0xEE);
    EXPECT_EQ(ZVP_InitMbox(index, mailbox), 3);
    EXPECT_EQ(std::count(std::begin(mailbox), std::end(mailbox), 0xEE), 32);
  }
  EXPECT_EQ(ZVP_InitMbox(0, nullptr), 3);
}

}  // namespace
}  // namespace zvp::testing
