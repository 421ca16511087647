// Telling requests apart and dispatching them; the answers themselves are in
// cpu_requests.cpp and flash_requests.cpp.
#include "target_model.h"

#include <algorithm>
#include <cstring>

#include "wire.h"

namespace zvpsim {

namespace mb = zvp::wire::mailbox;
using namespace layout;

namespace {

// Exact match of the four bytes at 12-15.
bool AddressIs(const Mailbox& m, const std::array<uint8_t, kAddressSize>& address) {
  return std::equal(address.begin(), address.end(), m.begin() + kAddressOffset);
}

// Bytes 12-15 read as a little-endian word, which is the key into gateways_: bytes 05 00 00 00
// give 5.
uint32_t AddressWord(const Mailbox& m) { return zvp::wire::GetLe32(m.data() + kAddressOffset); }

// The CPU's ordinary services, which its boot firmware does not offer.
bool IsCpuService(Request r) {
  // Handle refuses exactly these requests with kStatusNotSupported while the CPU (module < 0) is
  // in boot mode.
  switch (r) {
    case Request::kChangePrivilegeLevel:
    case Request::kLogon:
    case Request::kLogoff:
    case Request::kReturnControlInfo:
    case Request::kReturnProgramName:
    case Request::kClearTargetLogic:
    case Request::kClearFaultTable:
    case Request::kSetPlcState:
    case Request::kOpenGateway:
    case Request::kCloseGateway:
      return true;
    default:
      return false;
  }
}

// The service code at byte 18 picks the request. The frame type splits the two parameter services,
// and the address splits program name from target type. A session code needs argument 2 or 3: code
// 0x20 with argument 3 is Logoff, and with argument 4 it is kUnknown.
Request ByCode(uint8_t frameType, const Mailbox& m, bool toCpuAddress) {
  switch (m[kCodeOffset]) {
    case kCodeParameters:
      return frameType == kFlashFrameType ? Request::kSetFlashParameters
                                          : Request::kSetZvpParameters;
    case kCodeEnterBoot: return Request::kEnterBootMode;
    case kCodeReturnName:
      return toCpuAddress ? Request::kReturnProgramName : Request::kReturnTargetType;
    case kCodeSession:
      if (m[kArgumentOffset] == kSessionLogon) return Request::kLogon;
      if (m[kArgumentOffset] == kSessionLogoff) return Request::kLogoff;
      return Request::kUnknown;
    case kCodePrivilege: return Request::kChangePrivilegeLevel;
    case kCodePlcState: return Request::kSetPlcState;
    case kCodeClearLogic: return Request::kClearTargetLogic;
    case kCodeClearFaults: return Request::kClearFaultTable;
    case kCodeControlInfo: return Request::kReturnControlInfo;
    case kCodeOpenGateway: return Request::kOpenGateway;
    case kCodeCloseGateway: return Request::kCloseGateway;
    case kCodeChangeBaud: return Request::kChangeTargetBaud;
    default: return Request::kUnknown;
  }
}

}  // namespace

// damaged_ holds one flag per device, the CPU first: two modules give three entries, and
// StartFlashSession indexes it as module + 1.
TargetModel::TargetModel(const Scenario& scenario) : scenario_(scenario) {
  state_.line = scenario.line;
  state_.cpuState = scenario.cpuState;
  state_.programName = scenario.programName;
  state_.plcFaults = scenario.plcFaults;
  state_.ioFaults = scenario.ioFaults;
  state_.privilege = OpenLevel();
  state_.cpuFlash.bootMode = scenario.startInBootMode;
  for (const Module& m : scenario.modules) {
    ModuleState ms;
    ms.rack = m.rack;
    ms.slot = m.slot;
    ms.targetType = m.targetType;
    state_.modules.push_back(ms);
  }
  damaged_.assign(1 + state_.modules.size(), false);
}

// An address that is neither CPU nor boot is looked up as an open gateway handle. If none matches,
// unknownAddress is set but the request is still classified. The boot address leaves toCpu false,
// so code 0x03 there means ReturnTargetType. A mailbox with text is always StoreRecord whatever
// its code. A mailbox type other than the two request types stays kUnknown.
Classified TargetModel::Classify(uint8_t frameType, const Mailbox& m) const {
  Classified c;
  const bool toCpu = AddressIs(m, kCpuAddress);
  if (!toCpu && !AddressIs(m, kBootAddress)) {
    auto it = gateways_.find(AddressWord(m));
    if (it != gateways_.end()) {
      c.module = it->second;
    } else {
      c.unknownAddress = true;
    }
  }
  if (m[mb::kTypeOffset] == mb::kTypeRequestWithText) {
    c.request = Request::kStoreRecord;
  } else if (m[mb::kTypeOffset] == mb::kTypeRequest) {
    c.request = ByCode(frameType, m, toCpu);
  }
  return c;
}

// An unknown address gives 0. Otherwise it is the addressee's stored count plus one: 4 records
// stored gives 5.
int TargetModel::NextRecordNumber(const Classified& c) const {
  if (c.unknownAddress) return 0;
  return FlashOf(c.module).recordsStored + 1;
}

// Only the session and privilege reset. Boot mode, open gateways and flash state survive an
// attach.
void TargetModel::Attach() {
  ++state_.attaches;
  state_.loggedOn = false;
  state_.privilege = OpenLevel();
}

// Checks run in a fixed order. An unknown address is refused before anything else. The boot-mode
// refusal looks only at the CPU's flag and only at requests addressed to the CPU, so gateway
// requests pass even while the CPU is in boot mode.
Answer TargetModel::Handle(const Classified& c, const Mailbox& m,
                           const std::vector<uint8_t>& text) {
  if (c.unknownAddress) return ErrorAnswer(m, kStatusDeviceNotAvailable, "no such gateway");
  if (c.module < 0 && IsCpuService(c.request) && state_.cpuFlash.bootMode) {
    return ErrorAnswer(m, kStatusNotSupported, "in boot mode");
  }
  switch (c.request) {
    case Request::kSetZvpParameters: return PlainAnswer(m, "parameters set");
    case Request::kChangePrivilegeLevel: return ChangePrivilege(m);
    case Request::kLogon: return Session(m, true);
    case Request::kLogoff: return Session(m, false);
    case Request::kReturnControlInfo: return ControlInfo(m);
    case Request::kReturnProgramName: return ProgramName(m);
    case Request::kClearTargetLogic: return ClearLogic(m);
    case Request::kClearFaultTable: return ClearFaults(m);
    case Request::kSetPlcState: return PlcState(m);
    case Request::kOpenGateway: return OpenGateway(m);
    case Request::kCloseGateway: return CloseGateway(m);
    case Request::kEnterBootMode: return EnterBoot(c, m);
    case Request::kSetFlashParameters: return FlashParameters(c, m);
    case Request::kReturnTargetType: return TargetType(c, m);
    case Request::kChangeTargetBaud: return ChangeBaud(c, m);
    case Request::kStoreRecord: return StoreRecord(c, m, text);
    default: return ErrorAnswer(m, kStatusNotSupported, "unknown request");
  }
}

// Index 0 is never examined, and the scan stops at the first non-empty password. Passwords {"x",
// "", "", "pw", ""} give level 2. With one entry or none, the level is 0.
uint8_t TargetModel::OpenLevel() const {
  // The highest level that no password below or at it guards.
  uint8_t level = 0;
  for (std::size_t l = 1; l < scenario_.passwords.size() && scenario_.passwords[l].empty(); ++l) {
    level = static_cast<uint8_t>(l);
  }
  return level;
}

// -1 selects the CPU. Other indices are not range-checked here; they come from gateway entries set
// up by Classify's lookup.
FlashState& TargetModel::FlashOf(int module) {
  return module < 0 ? state_.cpuFlash : state_.modules[static_cast<std::size_t>(module)].flash;
}

const FlashState& TargetModel::FlashOf(int module) const {
  return module < 0 ? state_.cpuFlash : state_.modules[static_cast<std::size_t>(module)].flash;
}

// The flash state is reset for a new session, but the erase count is carried over and boot mode is
// set. The device's refused-record flag is cleared.
void TargetModel::StartFlashSession(int module) {
  FlashState& f = FlashOf(module);
  const int erases = f.erases;
  f = FlashState{};
  f.bootMode = true;
  f.erases = erases;
  damaged_[static_cast<std::size_t>(module + 1)] = false;
}

// Copies bytes 0-17 (up to kCodeOffset) from the request. Bytes 18-31 start at zero and are filled
// by the callers.
Answer PlainAnswer(const Mailbox& request, std::string result) {
  Answer a;
  a.kind = Answer::Kind::kPlain;
  std::copy(request.begin(), request.begin() + kCodeOffset, a.mailbox.begin());
  a.mailbox[mb::kTypeOffset] = kTypePlainReply;
  a.result = std::move(result);
  return a;
}

// Builds on PlainAnswer, then changes the type and writes the text size little-endian at
// kTextLengthOffset.
Answer TextAnswer(const Mailbox& request, std::vector<uint8_t> text,
                             std::string result) {
  Answer a = PlainAnswer(request, std::move(result));
  a.kind = Answer::Kind::kText;
  a.mailbox[mb::kTypeOffset] = mb::kTypeReplyWithText;
  zvp::wire::PutLe16(a.mailbox.data() + mb::kTextLengthOffset, static_cast<uint16_t>(text.size()));
  a.text = std::move(text);
  return a;
}

// The status goes into the mailbox bytes and is also kept in a.status for the trace and callers.
Answer ErrorAnswer(const Mailbox& request, Status status, std::string result) {
  Answer a = PlainAnswer(request, std::move(result));
  a.kind = Answer::Kind::kError;
  a.mailbox[mb::kTypeOffset] = mb::kTypeErrorReply;
  a.mailbox[mb::kMajorStatusOffset] = status.major;
  a.mailbox[mb::kMinorStatusOffset] = status.minor;
  a.status = status;
  return a;
}

}  // namespace zvpsim
