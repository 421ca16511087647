/*
 * Helpers build request mailboxes from libzvp's templates and whole records with correct
 * checksums, and SimTest drives one Simulator on kPort through libzvp's link calls. SetUp gives
 * each test a fresh temporary folder as XDG_CONFIG_HOME, and TearDown closes the link, destroys
 * the simulator and removes that folder. A test calls Start before Open or Connect, then Exchange
 * or Store once per request. Close followed by sim_.reset() lets one test body start a new
 * simulator on the same port.
 */
#include "sim_fixture.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>

#include "record_checksum.h"

namespace zvpsim::testing {

// Setting erase and verify waits to zero and shortening the byte and peer time-outs keeps the
// target's own waits short.
Scenario QuickScenario() {
  Scenario s;
  s.eraseMs = 0;
  s.verifyMs = 0;
  s.byteTimeoutMs = 200;
  s.peerTimeoutMs = 500;
  return s;
}

Mailbox Request(int index, const std::function<void(Mailbox&)>& edit) {
  Mailbox m{};
  // A failing template index fails the test, but the zeroed or partly filled mailbox is still
  // returned.
  EXPECT_EQ(ZVP_InitMbox(index, m.data()), 0);
  if (edit) edit(m);
  return m;
}

// A record is its type byte, a little-endian 16-bit length that counts the content plus the
// checksum, the content, and then a checksum over every byte before it. For example, content
// {0,0,'I','D'} gives length 5 (bytes 05 00) and 8 bytes in all.
Bytes MakeRecord(uint8_t type, const Bytes& content) {
  const std::size_t length = content.size() + 1;  // with the checksum byte
  Bytes r(3 + length);
  r[0] = type;
  r[1] = static_cast<uint8_t>(length & 0xFF);
  r[2] = static_cast<uint8_t>(length >> 8);
  std::copy(content.begin(), content.end(), r.begin() + 3);
  r.back() = tools::RecordChecksumFor(r.data(), r.size() - 1);
  return r;
}

void SimTest::SetUp() {
  char pattern[] = "/tmp/zvp-sim-test-XXXXXX";
  // mkdtemp replaces the XXXXXX in place, so pattern then holds the created folder's name.
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  configHome_ = pattern;
  ::setenv("XDG_CONFIG_HOME", configHome_.c_str(), 1);
}

void SimTest::TearDown() {
  // The link is closed, with the same -1 that Close passes, before the simulator is destroyed.
  ZVP_CloseLink(-1);
  sim_.reset();
  std::error_code ec;
  // The error_code overload means a failed removal cannot throw out of TearDown.
  std::filesystem::remove_all(configHome_, ec);
}

void SimTest::Start(const Scenario& s) {
  sim_ = std::make_unique<Simulator>(s);
  std::string error;
  ASSERT_EQ(sim_->Start(kPort, &error), 0) << error;
}

int32_t SimTest::Open(uint32_t baud, uint8_t parity, uint8_t stopBits, int timeoutMs) {
  int32_t r = ZVP_OpenLink(&linkId_, kPort, baud, 8, parity, stopBits);
  // The read time-out is set only on a link that opened.
  if (r == 0) ZVP_ChangeCOMTimeout(timeoutMs, nullptr);
  return r;
}

void SimTest::Close() { ZVP_CloseLink(-1); }

int32_t SimTest::Attach(bool escHunt, uint32_t* id) {
  return ZVP_Connect(linkId_, escHunt ? 1 : 0, nullptr, id);
}

void SimTest::Connect() {
  ASSERT_EQ(Open(), 0);
  ASSERT_EQ(Attach(), 0);
}

Reply SimTest::Exchange(char frameType, Mailbox request) {
  Reply r;
  // The text is sized to libzvp's capacity for the call and then cut to the length it reported.
  r.text.resize(ZVP_REPLY_TEXT_CAPACITY);
  uint16_t length = 0;
  r.result = ZVP_ProcessMessage(frameType, 0, request.data(), 0, nullptr, r.mailbox.data(),
                                &length, r.text.data(), 0, &r.major, &r.minor);
  r.text.resize(length);
  return r;
}

Reply SimTest::Store(const Bytes& record, uint16_t maxChunk, const uint8_t* handle) {
  Mailbox request = Request(12);
  // A handle goes into bytes 12 to 15 and makes the exchange use frame 'M' with 'T'. Without one
  // the exchange uses 'F' with 'B'.
  if (handle != nullptr) std::copy(handle, handle + 4, request.begin() + 12);
  Reply r;
  r.result = ZVP_ProcessMessage(handle != nullptr ? 'M' : 'F', handle != nullptr ? 'T' : 'B',
                                request.data(), static_cast<uint16_t>(record.size()),
                                record.data(), r.mailbox.data(), nullptr, nullptr, maxChunk,
                                &r.major, &r.minor);
  return r;
}

void SimTest::EnterBootAndErase() {
  ASSERT_EQ(Exchange('M', Request(8)).result, 0);
  // Record type 0x88 carries the identification content.
  ASSERT_EQ(Store(MakeRecord(0x88, {0, 0, 'I', 'D'})).result, 0);
}

}  // namespace zvpsim::testing
