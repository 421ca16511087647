// The trace file, one JSON line per exchange, and line pacing.
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "sim_fixture.h"

namespace zvpsim::testing {
namespace {

// A missing file yields no lines.
std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Five exchanges get traced. The first is an attach at 9600 baud that the target does not hear,
// recorded as "Unheard" with 24 bytes. Then come the attach at the right settings, control info,
// boot entry, and a store whose checksum is flipped by the XOR with 1.
TEST_F(SimTest, TraceFileHasOneJsonLinePerExchange) {
  Scenario s = QuickScenario();
  s.traceFile = configHome_ + "/trace.jsonl";
  Start(s);
  ASSERT_EQ(Open(9600, ZVP_PARITY_ODD, ZVP_STOP_BITS_1, kSilenceMs), 0);
  ASSERT_EQ(Attach(), 3);
  Close();
  Connect();
  ASSERT_EQ(Exchange('M', Request(4)).result, 0);
  ASSERT_EQ(Exchange('M', Request(8)).result, 0);
  Bytes bad = MakeRecord(0x88, {0, 0, 'X', 'Y'});
  bad.back() ^= 0x01;
  ASSERT_EQ(Store(bad).result, 2);
  ASSERT_TRUE(sim_->WaitForTrace(5, kExchangeMs));
  // The simulator is stopped before its file is read and compared with Trace().
  sim_->Stop();

  const std::vector<std::string> lines = Lines(s.traceFile);
  ASSERT_EQ(lines.size(), sim_->Trace().size());
  ASSERT_EQ(lines.size(), 5u);
  for (const std::string& line : lines) {
    EXPECT_EQ(line.rfind("{\"time_ms\":", 0), 0u) << line;
    EXPECT_EQ(line.back(), '}') << line;
  }
  const struct {
    std::size_t line;
    std::vector<const char*> parts;
  } expected[] = {
      {0, {"\"request\":\"Unheard\"", "\"bytes\":24", "\"answer\":\"silence\"",
           "\"result\":\"PC at 9600 baud, parity odd, 1 stop bit\""}},
      {1, {"\"request\":\"Attach\"", "\"frame\":\"A\"", "\"answer\":\"reply\"",
           "\"result\":\"attached\""}},
      {2, {"\"request\":\"ReturnControlInfo\"", "\"frame\":\"M\"",
           "\"mailbox\":\"00 00 00 00 00 00 00 C0 10 3A 00 00 10 0A 00 00 01 01 43",
           "\"text_length\":0", "\"answer\":\"text\"",
           "\"reply_mailbox\":\"00 00 00 00 00 00 00 94 10 3A 00 00 10 0A 00 00 01 01 0C 00",
           "\"reply_text_length\":12", "\"result\":\"state 2\""}},
      {3, {"\"request\":\"EnterBootMode\"", "\"answer\":\"reply\"", "\"result\":\"boot status 0\""}},
      {4, {"\"request\":\"StoreRecord\"", "\"frame\":\"F\"", "\"text_length\":8", "\"record\":1",
           "\"answer\":\"error\"", "\"major\":19,\"minor\":250", "\"result\":\"bad checksum\"}"}},
  };
  // Each line is checked only for the listed fragments, so the order of its other fields is not
  // pinned.
  for (const auto& e : expected) {
    for (const char* part : e.parts) {
      EXPECT_NE(lines[e.line].find(part), std::string::npos) << lines[e.line] << "\nlacks " << part;
    }
  }
}

// At 1200 baud, 450 ms plus 2×24×11×1000/1200 = 440 ms gives a floor of 890 ms for the attach.
TEST_F(SimTest, PacedBytesTakeTheirWireTime) {
  Scenario s = QuickScenario();
  s.line.baud = 1200;
  s.pacing = true;
  Start(s);
  ASSERT_EQ(Open(1200), 0);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Attach(), 0);
  // 450 ms of break and idle line, then 24 bytes each way at 11 bits a byte.
  const auto wire = std::chrono::milliseconds(450 + 2 * 24 * 11 * 1000 / 1200);
  EXPECT_GE(std::chrono::steady_clock::now() - start, wire);
}

}  // namespace
}  // namespace zvpsim::testing
