// What the stand-in target is and does: its line settings, its state at
// start, how long its slow operations take, and the faults it injects.
//
// A scenario is written as a struct, or as text of "key = value" lines
// (README.md beside this folder gives every key with examples):
//
//   # a CPU in STOP/FAULT with a level-4 password, at 9600 baud
//   baud        = 9600
//   parity      = odd
//   cpu_state   = 3
//   cpu_type    = 0x10 0x25
//   password    = 4 SECRET
//   target_type = 47QMX618
//   erase_ms    = 500
//   module      = 0 3 IOM-16 boot 1 1 0     # rack 0, slot 3, two "not yet" boot answers
//   fault       = record 3 error 19 0xFA    # refuse the third record once
//   fault       = ReturnTargetType busy 2   # answer busy twice
//
// Blank lines and text after '#' are ignored. `module`, `password` and
// `fault` may be given many times; any other key given twice keeps the last.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zvpsim {

enum class Parity : uint8_t { kNone, kOdd, kEven, kMark, kSpace };

// The target's own line settings; it hears the PC only while the PC's port
// uses the same.
struct LineSettings {
  uint32_t baud = 19200;
  Parity parity = Parity::kOdd;
  uint8_t stopBits = 1;  // 1 or 2
  bool operator==(const LineSettings&) const = default;
};

// What arrives on the wire, as the target tells it apart.
enum class Request : uint8_t {
  kAttach,
  kSetZvpParameters,
  kChangePrivilegeLevel,
  kLogon,
  kLogoff,
  kReturnControlInfo,
  kReturnProgramName,
  kClearTargetLogic,
  kEnterBootMode,
  kReturnTargetType,
  kSetFlashParameters,
  kChangeTargetBaud,
  kStoreRecord,
  kClearFaultTable,
  kSetPlcState,
  kOpenGateway,
  kCloseGateway,
  kUnknown,  // a well-formed mailbox with a service code the target does not know
};

// "Attach", "StoreRecord", ...: the names used in scenarios and traces.
const char* RequestName(Request request);

// How the target answers ReturnTargetType.
enum class TargetTypeForm : uint8_t {
  kText,        // reply of type 0x94 whose text is the type, NUL-terminated
  kMailbox,     // plain reply with the type in mailbox bytes 18-31
  kErrorReply,  // error reply: the target does not know the request
};

enum class FaultKind : uint8_t {
  kSilence,         // no answer at all to the frame
  kNakFrame,        // NAK instead of ACK for the request or attach frame
  kNakChunk,        // NAK for incoming text chunk `chunk`
  kNoReply,         // ACK frame and text, then never send the reply
  kBadCheck,        // reply frame (or attach reply) with a wrong block check
  kLowerCaseCheck,  // attach reply check digits in lower case
  kNoise,           // `noiseBytes` bytes of noise before the reply's ESC
  kBusy,            // error reply with major status 7 and `minor`
  kErrorReply,      // error reply with `major` and `minor`
  kReject,          // plain reply with the rejected bit (byte 5, 0x20) set
  kDelay,           // wait `delayMs` more before the reply
  kHangUp,          // after the exchange, the line goes dead; a new one replaces it
};

// One fault switch. It hits the occurrences `first`, `first` + 1, ... of
// its request (counted from 1 since the simulator started), `times` of them
// (0 = every one from `first` on). For a StoreRecord with `record` set, the
// count is over arrivals of that record: record n is the record that
// arrives after n - 1 records were accepted since boot entry, so a record
// answered busy keeps its number.
struct Fault {
  FaultKind kind = FaultKind::kSilence;
  Request request = Request::kStoreRecord;
  bool anyRequest = false;   // hits every request instead of `request`
  int record = 0;            // StoreRecord only: record number from 1 (1 = erase record); 0 = any
  int first = 1;
  int times = 1;
  int chunk = 1;             // kNakChunk: which incoming chunk, from 1
  uint8_t major = 0;         // kErrorReply
  uint8_t minor = 0;         // kErrorReply, kBusy
  int delayMs = 0;           // kDelay
  int noiseBytes = 3;        // kNoise
};

// A module in the rack, reached through the CPU's gateway.
struct Module {
  uint8_t rack = 0;   // 0 to 15
  uint8_t slot = 1;   // 0 to 31
  std::string targetType;
  // Boot status answered to each boot request through the gateway, in turn;
  // the last one repeats. 0 = in boot mode.
  std::vector<uint8_t> bootStatuses{0};
};

struct Scenario {
  LineSettings line;                  // settings at start
  std::string id = "ZVPSIM";          // attach reply id, at most 8 bytes
  uint8_t cpuState = 2;               // 0 to 15; 2 = STOP/NOIO
  uint8_t cpuTypeMajor = 0;
  uint8_t cpuTypeMinor = 0;
  std::string programName;            // empty = no user logic; at most 63 characters
  std::array<std::string, 5> passwords;  // index = level; levels 1 to 4, at most 7 characters
  int plcFaults = 0;                  // entries in fault table 1
  int ioFaults = 0;                   // entries in fault table 2
  std::string targetType = "ZVPSIM";  // at most 63 characters (14 in the mailbox form)
  TargetTypeForm targetTypeForm = TargetTypeForm::kText;
  bool startInBootMode = false;
  std::vector<Module> modules;
  int eraseMs = 50;                   // FLASH erase before the erase record's answer
  int verifyMs = 50;                  // checksum verification before the end record's answer
  int clearLogicMs = 0;               // ClearTargetLogic before its answer
  int replyDelayMs = 0;               // before every reply frame
  bool verifyPasses = true;           // false: even a whole image fails verification
  uint16_t replyChunk = 16400;        // largest text chunk the target sends
  int byteTimeoutMs = 1000;           // longest gap between the bytes of one frame or chunk
  int peerTimeoutMs = 10000;          // longest wait for the PC's next chunk or answer
  bool pacing = false;                // bytes take their wire time at the current baud
  std::string traceFile;              // JSON lines appended here; empty = none
  std::vector<Fault> faults;
};

// Parses scenario text into `out`, on top of what `out` already holds.
// False with `error` = "line N: ..." at the first bad line.
bool ParseScenario(std::string_view text, Scenario& out, std::string& error);

// Applies one setting, as a "key = value" line would. Command-line flags use
// it too ("--erase-ms 500" is key "erase_ms").
bool ApplySetting(std::string_view key, std::string_view value, Scenario& out, std::string& error);

// Reads and parses a scenario file.
bool LoadScenarioFile(const std::string& path, Scenario& out, std::string& error);

}  // namespace zvpsim
