/*
 * These helpers build fake-link replies and a fixture that assembles an update engine from the
 * fake link, window and clock. The constructor gives the descriptor the test target and sets an
 * automatic connect baud with a 38400 update rate. It also scripts default replies for a stopped
 * CPU reporting that target. The engine is only built on the first Engine() call, so a test may
 * change replies, answers, descriptor or settings before that. Attached() then opens and attaches
 * the link and empties the journal and request log.
 */
#include "engine_fixture.h"

#include "firmware/hex_text.h"

namespace engine_test {

// Type major and minor go into bytes 8 and 9 of a 16-byte text. The CPU state sits in the high
// nibble of mailbox byte 31, so state 3 becomes 0x30.
Reply ControlInfo(uint8_t cpuState, uint8_t typeMajor, uint8_t typeMinor) {
  std::vector<uint8_t> text(16, 0);
  text[8] = typeMajor;
  text[9] = typeMinor;
  Reply r = Reply::TextBytes(text);
  r.mailbox[31] = static_cast<uint8_t>(cpuState << 4);
  return r;
}

std::string Hex(const engine::Mailbox& mailbox) { return firmware::HexDump(mailbox.data(), mailbox.size()); }

EngineTest::EngineTest() {
  descriptor.Target = kTarget;
  settings.ApplyDescriptor(0, 38400, 60, 60);
  // A stopped CPU that reports the release's target type.
  zvp.DefaultReply("ReturnControlInfo", ControlInfo(2));
  zvp.DefaultReply("ReturnTargetType", Reply::Text(std::string(kTarget) + '\0'));
}

engine::CUpdateEngine& EngineTest::Engine() {
  if (!engine_) {
    engine_ = std::make_unique<engine::CUpdateEngine>(window, descriptor, settings, zvp.Table(),
                                                      clock);
  }
  return *engine_;
}

void EngineTest::Attached(uint32_t baud) {
  // The fake link answers only at the rates listed, so the attach succeeds at `baud`.
  zvp.answeringBauds.insert(baud);
  Engine().SetPortParameters(3, baud, 1, 0, 0);
  EXPECT_EQ(Engine().OpenLink(), engine::ZvpResult::kSuccess);
  EXPECT_EQ(Engine().Attach(), engine::ZvpResult::kSuccess);
  journal.Clear();
  zvp.requests.clear();
}

std::vector<std::string> EngineTest::RequestNames() const {
  std::vector<std::string> names;
  for (const auto& r : zvp.requests) names.push_back(r.name);
  return names;
}

}  // namespace engine_test
