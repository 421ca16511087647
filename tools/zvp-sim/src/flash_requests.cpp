// The boot and FLASH services: boot entry, FLASH parameters, target type,
// line settings, and the records that erase, fill and verify the FLASH.
#include <algorithm>

#include "firmware/emf_format.h"
#include "line_codes.h"
#include "record_checksum.h"
#include "target_model.h"
#include "wire.h"

namespace zvpsim {

using namespace layout;

namespace {

constexpr uint8_t kBootLevel = 4;  // privilege needed to enter boot mode
// The one boot status that starts a FLASH session; any other scripted status is reported without
// entering boot mode.
constexpr uint8_t kBootStatusDone = 0;

// CPU states in which the CPU runs or drives its I/O.
bool IsRunning(uint8_t state) { return state == 0 || state == 1 || state == 6; }

// CPU families whose boot firmware can be entered in any state.
constexpr uint8_t kAnyStateFamilyMajor = 12;
constexpr uint8_t kAnyStateFamilyMinors[] = {0x18, 0x5C};

bool BootsInAnyState(uint8_t major, uint8_t minor) {
  return major == kAnyStateFamilyMajor &&
         std::find(std::begin(kAnyStateFamilyMinors), std::end(kAnyStateFamilyMinors), minor) !=
             std::end(kAnyStateFamilyMinors);
}

// A record whose length field matches what arrived and whose bytes sum to 0.
bool RecordIsSound(const std::vector<uint8_t>& r) {
  // The length field counts only the bytes after the header. Example: a length of 16 needs exactly
  // 16 + kRecordHeaderSize bytes, so a truncated record or one with an extra byte fails before the
  // checksum is tried.
  if (r.size() < firmware::kRecordHeaderSize) return false;
  const uint16_t length = zvp::wire::GetLe16(r.data() + firmware::kRecordLengthOffset);
  return r.size() == length + firmware::kRecordHeaderSize &&
         tools::RecordChecksumIsValid(r.data(), r.size());
}

}  // namespace

Answer TargetModel::EnterBoot(const Classified& c, const Mailbox& m) {
  // The keyword is checked before the privilege, so a bad keyword is refused as unsupported
  // whatever level is held.
  if (!std::equal(kBootKeyword.begin(), kBootKeyword.end(), m.begin() + kKeywordOffset)) {
    return ErrorAnswer(m, kStatusNotSupported, "bad boot keyword");
  }
  if (state_.privilege < kBootLevel) return ErrorAnswer(m, kStatusNoWrite, "no write privilege");
  uint8_t status = kBootStatusDone;
  if (c.module < 0) {
    // A CPU already in boot mode just answers done, without starting another session.
    if (!state_.cpuFlash.bootMode) {
      if (IsRunning(state_.cpuState) &&
          !BootsInAnyState(scenario_.cpuTypeMajor, scenario_.cpuTypeMinor)) {
        return ErrorAnswer(m, kStatusCannotEnterBoot, "CPU running");
      }
      StartFlashSession(c.module);
    }
  } else {
    ModuleState& ms = state_.modules[static_cast<std::size_t>(c.module)];
    const std::vector<uint8_t>& statuses = scenario_.modules[static_cast<std::size_t>(c.module)].bootStatuses;
    // Each boot request through the gateway takes the next scripted status, and the last status
    // repeats. Example: with statuses {1, 0} the first request answers 1 without entering boot
    // mode, the second answers 0 and starts the session, and later ones answer 0.
    const std::size_t turn = std::min<std::size_t>(static_cast<std::size_t>(ms.bootRequests),
                                                   statuses.size() - 1);
    // An empty list means the module enters boot mode on its first request.
    status = statuses.empty() ? kBootStatusDone : statuses[turn];
    ++ms.bootRequests;
    if (status == kBootStatusDone && !ms.flash.bootMode) StartFlashSession(c.module);
  }
  Answer a = PlainAnswer(m, "boot status " + std::to_string(status));
  a.mailbox[kBootStatusOffset] = status;
  return a;
}

Answer TargetModel::FlashParameters(const Classified& c, const Mailbox& m) {
  if (!FlashOf(c.module).bootMode) return ErrorAnswer(m, kStatusNotSupported, "not in boot mode");
  return PlainAnswer(m, "flash parameters set");
}

Answer TargetModel::TargetType(const Classified& c, const Mailbox& m) {
  const std::string& type = c.module < 0
                                ? scenario_.targetType
                                : state_.modules[static_cast<std::size_t>(c.module)].targetType;
  // The scenario chooses the form; kErrorReply leaves the switch and falls through to the error
  // answer below.
  switch (scenario_.targetTypeForm) {
    case TargetTypeForm::kText: {
      std::vector<uint8_t> text(type.begin(), type.end());
      text.push_back(0);
      return TextAnswer(m, std::move(text), "type " + type);
    }
    case TargetTypeForm::kMailbox: {
      Answer a = PlainAnswer(m, "type " + type);
      // Copies at most kMailboxTypeSize bytes; a longer type is cut, and a type that fills the
      // field has no terminator.
      std::copy_n(type.begin(), std::min(type.size(), kMailboxTypeSize),
                  a.mailbox.begin() + kMailboxTypeOffset);
      return a;
    }
    case TargetTypeForm::kErrorReply:
      break;
  }
  return ErrorAnswer(m, kStatusNotSupported, "type not told");
}

Answer TargetModel::ChangeBaud(const Classified& c, const Mailbox& m) {
  if (c.module >= 0) return ErrorAnswer(m, kStatusNotSupported, "not through a gateway");
  const uint8_t baudCode = m[kBaudCodeOffset];
  auto parity = ParityFromTargetCode(m[kParityCodeOffset]);
  auto stopBits = StopBitsFromTargetCode(m[kStopBitsCodeOffset]);
  // Any out-of-range code refuses the whole change, and the turnaround is then left unrecorded.
  if (baudCode >= kBaudByCode.size() || !parity || !stopBits) {
    return ErrorAnswer(m, kStatusNotSupported, "bad line codes");
  }
  LineSettings line{kBaudByCode[baudCode], *parity, *stopBits};
  // The line itself is not changed here; the new settings are only returned in a.newLine.
  state_.modemTurnaround = zvp::wire::GetLe16(m.data() + kTurnaroundOffset);
  Answer a = PlainAnswer(m, "baud " + std::to_string(line.baud) + " " + ParityName(line.parity) +
                          " " + std::to_string(line.stopBits));
  a.newLine = line;
  return a;
}

Answer TargetModel::StoreRecord(const Classified& c, const Mailbox& m,
                                const std::vector<uint8_t>& record) {
  FlashState& f = FlashOf(c.module);
  // damaged_ holds the CPU at index 0 and module i at i+1; a bad record sets this mark, and the
  // end record checks it.
  auto damaged = damaged_.begin() + (c.module + 1);
  if (!f.bootMode) return ErrorAnswer(m, kStatusNotSupported, "not in boot mode");
  if (!RecordIsSound(record)) {
    *damaged = true;
    return ErrorAnswer(m, kStatusBadRecordChecksum, "bad checksum");
  }
  const uint8_t type = record[firmware::kRecordTypeOffset];
  Answer a = PlainAnswer(m, "stored");
  // An identification record starts a new session and counts as the erase; it is then stored
  // itself, so recordsStored includes it.
  if (type == firmware::kIdRecordType) {
    StartFlashSession(c.module);
    ++f.erases;
    f.erased = true;
    a.workMs = scenario_.eraseMs;
    a.result = "erased";
  }
  if (keepRecords_) f.records.push_back(record);
  ++f.recordsStored;
  f.bytesStored += static_cast<uint32_t>(record.size());
  if (type == firmware::kEndRecordType) {
    f.verifyDone = true;
    // Verification needs an erase since boot entry, no damaged record and the scenario's
    // verifyPasses. Example: a bad-checksum record sent after the erase makes the end record fail
    // even when every later record is sound.
    f.verified = f.erased && !*damaged && scenario_.verifyPasses;
    if (!f.verified) {
      // A failed verify still takes verifyMs, and the end record has already been counted as
      // stored.
      Answer refused = ErrorAnswer(m, kStatusVerifyFailed, "verify failed");
      refused.workMs = scenario_.verifyMs;
      return refused;
    }
    a.workMs = scenario_.verifyMs;
    a.result = "verified";
  }
  return a;
}

}  // namespace zvpsim
