// zvp-sim-probe: opens COM<n> through libzvp, attaches and asks the target
// for its control information, program name and target type. Shows that a
// port leads to a target that answers, real or simulated.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "zvp.h"

namespace {

// Template indices passed to ZVP_InitMbox for the three requests Probe sends in turn.
constexpr int kControlInfoTemplate = 4;
constexpr int kProgramNameTemplate = 5;
constexpr int kTargetTypeTemplate = 9;
// Byte offsets into the replies: the CPU type and program name are read from the reply text, while
// the CPU state and the mailbox form of the target type are read from the reply mailbox.
constexpr std::size_t kCpuTypeMajorOffset = 8;
constexpr std::size_t kCpuTypeMinorOffset = 9;
constexpr std::size_t kCpuStateOffset = 31;
constexpr std::size_t kProgramNameOffset = 2;
constexpr std::size_t kMailboxTypeOffset = 18;
constexpr std::size_t kMailboxTypeSize = 14;
// Value at reply mailbox byte 7 that tells Probe the target type came as reply text rather than in
// the mailbox field.
constexpr uint8_t kReplyWithText = 0x94;

struct Options {
  int port = 1;
  uint32_t baud = 19200;
  uint8_t parity = ZVP_PARITY_ODD;
};

// Reads flag and value pairs, and any unknown flag fails. The final check needs an odd argc, so a
// flag left without a value is refused: argc 4 (prog --port 3 --baud) returns false. A non-numeric
// port becomes 0 through atoi and fails the port check.
bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--port") == 0) {
      o.port = std::atoi(argv[i + 1]);
    } else if (std::strcmp(argv[i], "--baud") == 0) {
      o.baud = static_cast<uint32_t>(std::atol(argv[i + 1]));
    } else if (std::strcmp(argv[i], "--parity") == 0) {
      o.parity = static_cast<uint8_t>(std::atoi(argv[i + 1]));
    } else {
      return false;
    }
  }
  return argc % 2 == 1 && o.port > 0;
}

struct Reply {
  int32_t result = 0;
  uint8_t mailbox[ZVP_MAILBOX_SIZE] = {};
  uint8_t text[ZVP_REPLY_TEXT_CAPACITY + 1] = {};  // room for a terminator
  uint16_t length = 0;
  uint8_t major = 0;
  uint8_t minor = 0;
};

// Fills a request from the template, sends it as a frame of the given type and leaves the whole
// reply in r. The text is terminated at r.length, which the extra byte in Reply allows, so callers
// can print it as a C string.
bool Ask(const char* name, int templateIndex, char frameType, Reply& r) {
  uint8_t request[ZVP_MAILBOX_SIZE];
  ZVP_InitMbox(templateIndex, request);
  r.result = ZVP_ProcessMessage(frameType, 0, request, 0, nullptr, r.mailbox, &r.length, r.text,
                                0, &r.major, &r.minor);
  r.text[r.length] = 0;
  if (r.result != 0) {
    std::printf("%s: result %d, status %u/%u\n", name, r.result, r.major, r.minor);
  }
  return r.result == 0;
}

bool Probe() {
  // Static storage: one reply buffer shared by all three Asks, each overwriting the last.
  static Reply r;
  if (!Ask("ReturnControlInfo", kControlInfoTemplate, 'M', r)) return false;
  // The CPU state is held in the high nibble of its mailbox byte, hence the shift by 4.
  std::printf("ReturnControlInfo: CPU state %u, CPU type 0x%02X 0x%02X\n",
              r.mailbox[kCpuStateOffset] >> 4, r.text[kCpuTypeMajorOffset],
              r.text[kCpuTypeMinorOffset]);
  if (!Ask("ReturnProgramName", kProgramNameTemplate, 'M', r)) return false;
  // The name follows a fixed header in the text; a text no longer than that header prints as an
  // empty name.
  std::printf("ReturnProgramName: \"%s\"\n",
              r.length > kProgramNameOffset ? reinterpret_cast<char*>(r.text + kProgramNameOffset) : "");
  if (!Ask("ReturnTargetType", kTargetTypeTemplate, 'F', r)) return false;
  // The type comes either as terminated reply text or in a fixed mailbox field that may fill all
  // kMailboxTypeSize bytes with no terminator, hence strnlen.
  const std::string type =
      r.mailbox[7] == kReplyWithText
          ? std::string(reinterpret_cast<char*>(r.text))
          : std::string(reinterpret_cast<char*>(r.mailbox + kMailboxTypeOffset),
                        strnlen(reinterpret_cast<char*>(r.mailbox + kMailboxTypeOffset), kMailboxTypeSize));
  std::printf("ReturnTargetType: \"%s\"\n", type.c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseOptions(argc, argv, o)) {
    std::fprintf(stderr, "usage: zvp-sim-probe [--port N] [--baud RATE] [--parity CODE]\n");
    return 2;
  }
  int32_t link = -1;
  if (ZVP_OpenLink(&link, o.port, o.baud, 8, o.parity, ZVP_STOP_BITS_1) != 0) {
    std::printf("COM%d: cannot open\n", o.port);
    return 1;
  }
  // The target id fills two 32-bit words; copied into a nine-byte buffer whose last byte stays
  // zero, it prints as at most eight characters.
  uint32_t id[2] = {};
  const bool attached = ZVP_Connect(link, 1, nullptr, id) == 0;
  char idText[9] = {};
  std::memcpy(idText, id, sizeof id);
  if (attached) std::printf("COM%d: attached at %u baud, target id \"%s\"\n", o.port, o.baud, idText);
  if (!attached) std::printf("COM%d: no answer to attach at %u baud\n", o.port, o.baud);
  // Probe runs only after a successful attach, and the link is closed in every case.
  const bool ok = attached && Probe();
  ZVP_CloseLink(link);
  return ok ? 0 : 1;
}
