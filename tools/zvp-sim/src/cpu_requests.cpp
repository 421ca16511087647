// The CPU's ordinary services: privilege, session, control information,
// program, fault tables, PLC state and the gateway to the rack's modules.
#include <algorithm>

#include "target_model.h"
#include "wire.h"

namespace zvpsim {

using namespace layout;

namespace {

// kHighestLevel and kHighestPlcState bound the codes that ChangePrivilege and PlcState accept; the
// two stop states are the pair that ClearFaults moves between.
constexpr uint8_t kHighestLevel = 4;
constexpr uint8_t kStateStopNoIo = 2;
constexpr uint8_t kStateStopFault = 3;
constexpr uint8_t kHighestPlcState = 6;
constexpr uint8_t kPlcFaultTable = 1;
constexpr uint8_t kIoFaultTable = 2;
constexpr uint8_t kHandleTag0 = 'G';  // handles never look like the CPU's own addresses
constexpr uint8_t kHandleTag1 = 'W';
constexpr uint8_t kHandleTag3 = 0x01;

// Reads the password field up to its first zero byte or its full size, so a password that fills
// the field needs no terminator.
std::string PasswordIn(const Mailbox& m) {
  std::string password;
  for (std::size_t i = 0; i < kPasswordSize && m[kPasswordOffset + i] != 0; ++i) {
    password.push_back(static_cast<char>(m[kPasswordOffset + i]));
  }
  return password;
}

std::string RackSlotText(int rack, int slot) {
  return "rack " + std::to_string(rack) + " slot " + std::to_string(slot);
}

}  // namespace

// A level whose password is empty or given is granted; a wrong password
// gets the highest level open without one, below the level asked for.
Answer TargetModel::ChangePrivilege(const Mailbox& m) {
  // kLevelQuery leaves the current level as it is and only reports it back.
  const uint8_t level = m[kArgumentOffset];
  uint8_t granted = state_.privilege;
  if (level != kLevelQuery) {
    if (level > kHighestLevel) return ErrorAnswer(m, kStatusNotSupported, "no such level");
    // Indexed by the level asked for, which the check above keeps at or below kHighestLevel.
    const std::string& required = scenario_.passwords[level];
    if (required.empty() || required == PasswordIn(m)) {
      granted = level;
    } else {
      // Example: asking level 3 with a wrong password gives min(OpenLevel(), 2), so 2 when
      // OpenLevel() is 4 and 1 when it is 1.
      granted = std::min<uint8_t>(OpenLevel(), static_cast<uint8_t>(level - 1));
    }
  }
  // The result replaces the current level even when it is lower, so a wrong password can drop a
  // level that was already granted.
  state_.privilege = granted;
  Answer a = PlainAnswer(m, "level " + std::to_string(granted) + " granted");
  a.mailbox[kGrantedLevelOffset] = granted;
  return a;
}

Answer TargetModel::Session(const Mailbox& m, bool logon) {
  state_.loggedOn = logon;
  return PlainAnswer(m, logon ? "logged on" : "logged off");
}

Answer TargetModel::ControlInfo(const Mailbox& m) {
  // The text is zero-filled to its fixed size and only the CPU type bytes are set; the state goes
  // into the mailbox, masked to its low four bits before the shift.
  std::vector<uint8_t> text(kControlInfoTextSize, 0);
  text[kCpuTypeMajorOffset] = scenario_.cpuTypeMajor;
  text[kCpuTypeMinorOffset] = scenario_.cpuTypeMinor;
  Answer a = TextAnswer(m, std::move(text), "state " + std::to_string(state_.cpuState));
  a.mailbox[kCpuStateOffset] = static_cast<uint8_t>((state_.cpuState & 0x0F) << kCpuStateShift);
  return a;
}

Answer TargetModel::ProgramName(const Mailbox& m) {
  // A zeroed header of kProgramNameTextOffset bytes comes first, then the name and a terminator;
  // an empty name gives the header plus a single zero.
  std::vector<uint8_t> text(kProgramNameTextOffset, 0);
  text.insert(text.end(), state_.programName.begin(), state_.programName.end());
  text.push_back(0);
  return TextAnswer(m, std::move(text),
                  state_.programName.empty() ? "no program" : "program " + state_.programName);
}

Answer TargetModel::ClearLogic(const Mailbox& m) {
  // ClearLogic, ClearFaults and PlcState all refuse to act until Session has logged on.
  if (!state_.loggedOn) return ErrorAnswer(m, kStatusNoPrivilege, "not logged on");
  state_.programName.clear();
  Answer a = PlainAnswer(m, "logic cleared");
  // workMs carries the time the scenario gives this request to complete.
  a.workMs = scenario_.clearLogicMs;
  return a;
}

Answer TargetModel::ClearFaults(const Mailbox& m) {
  if (!state_.loggedOn) return ErrorAnswer(m, kStatusNoPrivilege, "not logged on");
  // Each call clears only one table, so leaving the fault state by this route takes one call for
  // each table that holds faults.
  const uint8_t table = m[kArgumentOffset];
  if (table == kPlcFaultTable) {
    state_.plcFaults = 0;
  } else if (table == kIoFaultTable) {
    state_.ioFaults = 0;
  } else {
    return ErrorAnswer(m, kStatusNotSupported, "no such fault table");
  }
  // With both tables empty nothing holds the CPU in its fault state.
  if (state_.cpuState == kStateStopFault && state_.plcFaults == 0 && state_.ioFaults == 0) {
    state_.cpuState = kStateStopNoIo;
  }
  return PlainAnswer(m, "fault table " + std::to_string(table) + " cleared");
}

Answer TargetModel::PlcState(const Mailbox& m) {
  if (!state_.loggedOn) return ErrorAnswer(m, kStatusNoPrivilege, "not logged on");
  const uint8_t code = m[kArgumentOffset];
  if (code > kHighestPlcState) return ErrorAnswer(m, kStatusNotSupported, "no such state");
  // Any code up to kHighestPlcState is taken as it is, including the running states that EnterBoot
  // refuses for most CPU families.
  state_.cpuState = code;
  return PlainAnswer(m, "state " + std::to_string(code));
}

Answer TargetModel::OpenGateway(const Mailbox& m) {
  // One little-endian word carries both the rack (masked bits) and the slot (shifted bits); the
  // same word is echoed in the reply.
  const uint16_t word = zvp::wire::GetLe16(m.data() + kRackSlotOffset);
  const int rack = word & kRackMask;
  const int slot = (word >> kSlotShift) & kSlotMask;
  auto it = std::find_if(state_.modules.begin(), state_.modules.end(), [&](const ModuleState& ms) {
    return ms.rack == rack && ms.slot == slot;
  });
  if (it == state_.modules.end()) {
    return ErrorAnswer(m, kStatusDeviceNotAvailable, "no module at " + RackSlotText(rack, slot));
  }
  // The handle's third byte is the incremented counter, so each open produces a handle different
  // from the one before it.
  const uint8_t handle[kAddressSize] = {kHandleTag0, kHandleTag1, ++handleCounter_, kHandleTag3};
  // The handle's four bytes, read as a little-endian word, map to the module's index; CloseGateway
  // looks up the same word from its request.
  gateways_[zvp::wire::GetLe32(handle)] = static_cast<int>(it - state_.modules.begin());
  state_.gatewayOpen = true;
  ++state_.gatewaysOpened;
  std::vector<uint8_t> text(kGatewayTextSize, 0);
  std::copy(handle, handle + kAddressSize, text.begin());
  zvp::wire::PutLe16(text.data() + kGatewayWordOffset, word);
  return TextAnswer(m, std::move(text), "gateway to " + RackSlotText(rack, slot));
}

Answer TargetModel::CloseGateway(const Mailbox& m) {
  auto it = gateways_.find(zvp::wire::GetLe32(m.data() + kCloseHandleOffset));
  if (it == gateways_.end()) return ErrorAnswer(m, kStatusDeviceNotAvailable, "no such gateway");
  gateways_.erase(it);
  // gatewayOpen stays true for as long as any handle remains open.
  state_.gatewayOpen = !gateways_.empty();
  return PlainAnswer(m, "gateway closed");
}

}  // namespace zvpsim
