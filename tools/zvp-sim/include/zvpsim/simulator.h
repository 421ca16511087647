// The stand-in target device, served on a pseudo-terminal from a thread of
// its own. Tests start it in-process:
//
//   zvpsim::Scenario s;                  // or ParseScenario(text, s, error)
//   s.cpuState = 3;
//   zvpsim::Simulator sim(s);
//   ASSERT_EQ(sim.Start(5, &error), 0);  // COM5 now leads to the target
//   ... run the update through libzvp on COM5 ...
//   sim.Stop();                          // also done by the destructor
//   EXPECT_TRUE(sim.State().cpuFlash.verified);
//   for (const zvpsim::TraceEntry& e : sim.Trace()) ...
//
// The COM<n> link is made where libzvp looks for it: in
// $XDG_CONFIG_HOME/zvp/ports (default $HOME/.config/zvp/ports), as the
// environment stands when Start is called.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zvpsim/scenario.h"

namespace zvpsim {

// One exchange as the target saw it, oldest first.
struct TraceEntry {
  double timeMs = 0;            // since Start
  Request request = Request::kUnknown;
  std::string name;             // RequestName, or "Unheard" / "Garbage" for bytes it could not take
  uint8_t frameType = 0;        // 'A' for attach, else the mailbox frame's type letter
  std::array<uint8_t, 32> mailbox{};  // the request mailbox (attach: zeros)
  std::vector<uint8_t> text;    // the text that came with it (StoreRecord: the whole record)
  int rack = -1;                // through a gateway: the module's rack and slot; -1 = direct
  int slot = -1;
  int record = 0;               // StoreRecord: record number since boot entry, from 1
  // What the target sent back: "reply" (also the attach reply), "text",
  // "error", "rejected", "nak", "silence", "none" (the PC stopped first).
  std::string answer;
  std::array<uint8_t, 32> replyMailbox{};  // what the target sent (zeros when it sent none)
  std::vector<uint8_t> replyText;          // the text that followed it
  uint8_t major = 0;            // status of an error reply
  uint8_t minor = 0;
  // What it did: "attached", "erased", "stored", "verified", "bad checksum",
  // "verify failed", "baud 38400 odd 1", "not in boot mode", "bad block
  // check", ...; ", no acknowledgement" is added when the PC did not
  // acknowledge the reply, ", line hung up" after a hang-up fault.
  std::string result;
  uint32_t byteCount = 0;       // Unheard and Garbage: bytes dropped
};

// The FLASH memory of the CPU or of one module.
struct FlashState {
  bool bootMode = false;
  int erases = 0;                 // identification records that started an erase
  bool erased = false;            // erased since boot entry
  int recordsStored = 0;          // accepted since the last erase, erase and end record included
  uint32_t bytesStored = 0;
  bool verifyDone = false;        // the end record arrived
  bool verified = false;          // ... and the image verified
  // Accepted since the last erase, in order; kept with History::kFull only.
  std::vector<std::vector<uint8_t>> records;
};

struct ModuleState {
  uint8_t rack = 0;
  uint8_t slot = 0;
  std::string targetType;
  int bootRequests = 0;           // boot requests through the gateway so far
  FlashState flash;
};

struct TargetState {
  LineSettings line;              // current settings (changed by ChangeTargetBaud)
  uint16_t modemTurnaround = 0;   // from the last ChangeTargetBaud
  uint8_t cpuState = 0;
  std::string programName;
  uint8_t privilege = 0;          // level granted now
  bool loggedOn = false;
  int plcFaults = 0;
  int ioFaults = 0;
  bool gatewayOpen = false;
  int gatewaysOpened = 0;
  int attaches = 0;               // attach frames answered
  int hangUps = 0;                // lines dropped by a hang-up fault
  FlashState cpuFlash;
  std::vector<ModuleState> modules;
};

// What the simulator keeps in memory of what it served. The trace file, when
// named, gets every exchange whatever is kept.
enum class History {
  kFull,          // every exchange with the PC's text, every stored record
  kNoRecordBytes, // every exchange, but neither the PC's text nor stored records
  kCountOnly,     // how many exchanges there were, and the last one
};

class Simulator {
 public:
  explicit Simulator(Scenario scenario);
  ~Simulator();  // stops if running
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  // Creates the pseudo-terminal, points the COM<port> link at it (replacing
  // a stale link) and starts serving. 0 on success; -1 with `error` set.
  int Start(int port, std::string* error = nullptr);
  // Set before Start; kFull unless told. A long rehearsal keeps less: a
  // 100 MiB release would otherwise be held twice over.
  void SetHistory(History history);

  // Stops serving, closes the line and removes the link. Safe to repeat.
  void Stop();

  // The pseudo-terminal's device path (a hang-up fault replaces it).
  std::string DevicePath() const;
  // The COM<port> link.
  std::string LinkPath() const;

  // Copies, safe to call while it serves. The state changes before the
  // target answers; an exchange's trace entry is added once the target has
  // finished it, which may be just after the PC has its answer: call
  // WaitForTrace (or Stop) before looking at the last entry.
  std::vector<TraceEntry> Trace() const;
  TargetState State() const;

  // How many entries the trace has had, whatever is kept.
  std::size_t TraceCount() const;

  // Waits up to timeoutMs until the trace holds at least `count` entries.
  bool WaitForTrace(std::size_t count, int timeoutMs) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zvpsim
