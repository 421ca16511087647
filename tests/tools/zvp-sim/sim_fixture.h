// A simulator started in-process on COM6 of a private ports folder, and
// libzvp talking to it, with short time-outs.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zvp.h"
#include "zvpsim/simulator.h"

namespace zvpsim::testing {

using Bytes = std::vector<uint8_t>;
using Mailbox = std::array<uint8_t, 32>;

inline constexpr int kPort = 6;
inline constexpr int kExchangeMs = 3000;  // read time-out for exchanges that get answers
inline constexpr int kSilenceMs = 300;    // read time-out for exchanges that get none

// What one exchange through libzvp gave back.
struct Reply {
  int32_t result = -1;
  Mailbox mailbox{};
  Bytes text;
  uint8_t major = 0;
  uint8_t minor = 0;
};

// The scenario the tests start from: quick waits on the target's side too.
Scenario QuickScenario();

// Template `index` of libzvp with `edit` applied.
Mailbox Request(int index, const std::function<void(Mailbox&)>& edit = nullptr);

// A whole EMF record of `type` with `content` and a correct checksum byte.
Bytes MakeRecord(uint8_t type, const Bytes& content);

class SimTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the simulator; the test fails at once if it cannot.
  void Start(const Scenario& s = QuickScenario());
  // Opens COM6 with these settings and the given read time-out.
  int32_t Open(uint32_t baud = 19200, uint8_t parity = ZVP_PARITY_ODD,
               uint8_t stopBits = ZVP_STOP_BITS_1, int timeoutMs = kExchangeMs);
  void Close();
  // ZVP_Connect on the open link.
  int32_t Attach(bool escHunt = true, uint32_t* id = nullptr);
  // Opens at the target's default settings and attaches; fails the test otherwise.
  void Connect();
  // One exchange with no text from the PC.
  Reply Exchange(char frameType, Mailbox request);
  // One StoreRecord exchange ('F'/'B'), the record sent in chunks of `maxChunk`.
  Reply Store(const Bytes& record, uint16_t maxChunk = 16400, const uint8_t* handle = nullptr);
  // Puts the target into boot mode and erases its FLASH with an identification record.
  void EnterBootAndErase();

  std::unique_ptr<Simulator> sim_;
  std::string configHome_;
  int32_t linkId_ = -1;
};

}  // namespace zvpsim::testing
