// An engine wired to the scripted link, the fake window and the fake clock,
// with a descriptor and settings that a test adjusts before it starts.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/update_engine.h"
#include "engine_test_peer.h"
#include "fake_window.h"
#include "fake_zvp.h"
#include "firmware/firmware_descriptor.h"
#include "journal.h"

namespace engine_test {

inline constexpr const char* kTarget = "DEMO-CPU";

// A reply to ReturnControlInfo with the CPU state and type bytes.
Reply ControlInfo(uint8_t cpuState, uint8_t typeMajor = 0, uint8_t typeMinor = 0);

// "00 1A ..." for the 32 bytes of a mailbox.
std::string Hex(const engine::Mailbox& mailbox);

class EngineTest : public ::testing::Test {
 protected:
  EngineTest();

  // The engine, made on first use so that a test can set things up first.
  engine::CUpdateEngine& Engine();
  // What the engine keeps to itself.
  engine::EngineTestPeer Peer() { return engine::EngineTestPeer(Engine()); }
  // An open, attached link at `baud`, with the journal emptied afterwards.
  void Attached(uint32_t baud = 19200);
  const std::vector<std::string>& Steps() const { return journal.entries; }
  // Only the service requests of the journal, by name.
  std::vector<std::string> RequestNames() const;
  const SentRequest& LastRequest() const { return zvp.requests.back(); }

  Journal journal;
  FakeZvp zvp{journal};
  FakeWindow window{journal};
  FakeClock clock{journal};
  firmware::FirmwareDescriptor descriptor;
  engine::ConnectionSettings settings;

 private:
  std::unique_ptr<engine::CUpdateEngine> engine_;
};

}  // namespace engine_test
