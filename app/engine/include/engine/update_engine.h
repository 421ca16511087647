// CUpdateEngine owns the one link to the target device and brings the target
// from the first attach to boot mode: connection with baud search, the
// service requests, target preparation and boot entry.
//
// Threads: the engine runs on the update worker; only the run state may be
// written from another thread. Procedures return an UpdateResult, single
// requests and link calls the library's result as a ZvpResult.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/clock.h"
#include "engine/connection_settings.h"
#include "engine/run_state.h"
#include "engine/transfer_observer.h"
#include "engine/update_result.h"
#include "engine/window_services.h"
#include "engine/zvp_api.h"
#include "engine/zvp_result.h"
#include "firmware/emf_format.h"
#include "firmware/firmware_descriptor.h"

namespace engine {

inline constexpr std::size_t kMailboxSize = 32;
// The record and reply text buffer: as large as the largest EMF record.
inline constexpr std::size_t kTransferBufferSize = firmware::kTransferBufferSize;
inline constexpr uint16_t kMaxChunk = 16400;
inline constexpr std::size_t kProgramNameSize = 20;
inline constexpr std::size_t kTargetIdSize = 8;
inline constexpr std::size_t kGatewayHandleSize = 4;
inline constexpr int32_t kPrivilegeLevelCount = 5;
// The privilege level an update needs (boot entry, clearing user logic,
// changing the CPU state), the highest level that has a password, and the
// level the password dialog asks for.
inline constexpr uint8_t kUpdatePrivilegeLevel = 4;
// Characters of a password that ChangePrivilegeLevel carries: the request's
// password field holds no more.
inline constexpr std::size_t kPasswordFieldLength = 7;
inline constexpr int32_t kNoLink = -1;

using Mailbox = std::array<uint8_t, kMailboxSize>;

// How a service request travels (defined beside the requests).
struct RequestKind;

class CUpdateEngine {
 public:
  CUpdateEngine(WindowServices& window, const firmware::FirmwareDescriptor& descriptor,
                const ConnectionSettings& settings, const ZvpApi& zvp = RealZvpApi(),
                Clock& clock = SystemClock());
  // Closes a link still open and wipes the passwords.
  ~CUpdateEngine();
  CUpdateEngine(const CUpdateEngine&) = delete;
  CUpdateEngine& operator=(const CUpdateEngine&) = delete;

  // --- Link ownership -----------------------------------------------------
  // Port number (1 = COM1), baud rate, line parity and stop-bit codes and the
  // modem turnaround time for the next connection.
  void SetPortParameters(uint8_t port, uint32_t baudRate, uint8_t parity, uint8_t mtt,
                         uint8_t stopBits);
  // kSuccess at once if a link is open; else the result of opening it
  // (kSuccess or kFailure).
  ZvpResult OpenLink();
  // kFailure if no link is open; else the close result. The link counts as closed
  // afterwards whatever the result.
  ZvpResult CloseLink();
  // kFailure if no link is open; else the reset result.
  ZvpResult ResetLink();
  // Attaches on the open link (kFailure if none). targetId: 8 bytes for the attach
  // frame or null; replyId: null or two words receiving the reply's id.
  ZvpResult Attach(const uint8_t* targetId = nullptr, uint32_t* replyId = nullptr);
  // Finds a rate at which the target answers, attaches and completes the
  // connection.
  UpdateResult Connect();
  // The first half of Connect: the baud search (or the fixed-rate attempts)
  // up to the first attach, which changes nothing on the target. Returns
  // kOk attached, kPortNotOpened or kNotConnected.
  UpdateResult FindTarget();

  // --- Service requests: each returns the exchange's result ------------
  ZvpResult SetZvpParameters(uint16_t first, uint16_t second);
  ZvpResult ChangePrivilegeLevel(uint8_t level, uint8_t* grantedLevel);
  ZvpResult Logon();
  ZvpResult Logoff();
  ZvpResult ReturnControlInfo();
  ZvpResult ReturnProgramName();
  ZvpResult ClearTargetLogic();
  ZvpResult EnterBootMode(uint8_t* bootStatus);
  ZvpResult ReturnTargetType();
  ZvpResult SetFlashParameters();
  ZvpResult ChangeTargetBaud();
  // Sends the first `length` bytes of the transfer buffer as one record.
  ZvpResult StoreRecord(uint16_t length);
  ZvpResult ClearFaultTable(uint8_t selector);
  ZvpResult SetPlcState(uint8_t state);
  ZvpResult OpenGateway();
  ZvpResult CloseGateway();

  // --- Preparation and boot entry -----------------------------------------
  UpdateResult CompleteConnection();
  UpdateResult ChangeLinkBaud();
  UpdateResult EnterBootDirect();
  UpdateResult EnterBootViaGateway();
  UpdateResult PrepareTarget();
  UpdateResult CheckCpuState();
  PasswordOutcome AskLevel4Password();
  // The password dialog's Continue: kOk accepted, kPrivilegeFailed refused
  // (after a box).
  UpdateResult SubmitLevel4Password(PasswordDialog& dialog);
  // The reported target type against the release's (kTargetTypeUnknown or kTargetTypeMismatch on failure).
  UpdateResult CheckTargetType();

  // --- Firmware transfer ---------------------------------------------------
  // Erases the target's FLASH, stores every record of the release's EMF
  // files and waits for the checksum verification. Returns kOk, kAborted,
  // kEmfNotOpened, kEmfCorrupted (file not read), kEraseFailed or
  // kStoreFailed (a later store).
  UpdateResult TransferFirmware();
  // Sets the link's read time-out; the previous value goes to *previousMs.
  ZvpResult ChangeReadTimeout(int32_t timeoutMs, int32_t* previousMs = nullptr);
  // Puts back the time-out a successful ChangeReadTimeout replaced.
  void RestoreReadTimeout(int32_t timeoutMs);
  // Told about every record the transfer reads; none by default. Set before
  // the worker starts; called on the worker thread.
  void SetTransferObserver(TransferObserver* observer) { transferObserver_ = observer; }

  // --- Run state, shared with the window's thread -------------------------
  RunState GetRunState() const { return runState_.load(); }
  void SetRunState(RunState state) { runState_.store(state); }
  // Sets `desired` only if the state is `expected`; true if it did.
  bool SwitchRunState(RunState expected, RunState desired) {
    return runState_.compare_exchange_strong(expected, desired);
  }

  // --- What the last exchanges left ---------------------------------------
  int32_t LinkId() const { return linkId_; }
  bool IsAttached() const { return attached_; }
  ZvpResult LastLinkResult() const { return lastLinkResult_; }
  uint32_t BaudRate() const { return baudRate_; }
  const std::array<uint8_t, kTargetIdSize>& TargetId() const { return targetId_; }
  const Mailbox& RequestMailbox() const { return requestMbox_; }
  const Mailbox& ReplyMailbox() const { return replyMbox_; }
  ZvpResult LastStepResult() const { return lastStepResult_; }
  uint8_t MajorStatus() const { return majorStatus_; }
  uint8_t MinorStatus() const { return minorStatus_; }
  uint8_t CpuState() const { return cpuState_; }
  uint8_t CpuTypeMajor() const { return cpuTypeMajor_; }
  uint8_t CpuTypeMinor() const { return cpuTypeMinor_; }
  // The NUL-terminated program name (empty: no program in the target).
  const char* ProgramName() const { return programName_.data(); }
  const std::string& TargetType() const { return targetType_; }
  uint16_t RackSlotWord() const { return rackSlotWord_; }
  const std::array<uint8_t, kGatewayHandleSize>& GatewayHandle() const { return gatewayHandle_; }
  bool GatewayOpen() const { return gatewayOpen_; }
  uint16_t MaxChunk() const { return maxChunk_; }
  // kTransferBufferSize bytes: reply texts, and the record StoreRecord sends.
  uint8_t* TransferBuffer() { return transferBuffer_.data(); }

 private:
  // One exchange of requestMbox_ as built, with the busy retry where the
  // kind asks for it. Stores the result in lastStepResult_.
  ZvpResult Exchange(const RequestKind& kind, uint16_t textLength = 0);
  void BeginRequest(int32_t templateIndex);
  // Puts the gateway handle into bytes 12-15 when a gateway is open.
  void AddressThroughGateway();
  // Reply text byte `index`; 0 past the received length.
  uint8_t ReplyTextByte(std::size_t index) const;
  // Bytes of the reply text received by the last text-returning request.
  std::size_t ReplyTextReceived() const;

  void PostStatus(std::string text);
  // Empties what a connection fills: texts, program name, passwords.
  void ForgetPreviousRun();
  // One baud-search attempt at baudRate_: kOk attached, kPortNotOpened,
  // kNotConnected (link closed again).
  UpdateResult TryConnectAtCurrentRate();
  // The CPU state box and, on Yes, the requests it offers.
  UpdateResult StopCpuOnRequest(const std::string& message);
  UpdateResult ClearFaultsOnRequest(const std::string& message);
  // Asks with a Yes/No box; on Yes logs on at the update's privilege level,
  // runs `change` and logs off.
  UpdateResult ChangeCpuOnRequest(const std::string& message,
                                  const std::function<UpdateResult()>& change);
  // The user logic clearing of PrepareTarget.
  UpdateResult ClearUserLogic();
  // Wipes and empties one password.
  void ForgetPassword(int32_t level);

  WindowServices& window_;
  const firmware::FirmwareDescriptor& descriptor_;
  const ConnectionSettings& settings_;
  ZvpLibrary zvp_;
  Clock& clock_;

  // Link (connection).
  int32_t linkId_ = kNoLink;
  bool attached_ = false;
  ZvpResult lastLinkResult_ = ZvpResult::kSuccess;
  uint8_t port_ = 1;
  uint32_t baudRate_ = 19200;
  uint8_t parity_ = 1;
  uint8_t mtt_ = 0;
  uint8_t stopBits_ = 0;
  std::array<uint8_t, kTargetIdSize> targetId_{};

  // Service requests.
  Mailbox requestMbox_{};
  Mailbox replyMbox_{};
  uint8_t cpuState_ = 0;
  std::array<char, kProgramNameSize> programName_{};
  std::vector<uint8_t> transferBuffer_;
  uint16_t replyTextLength_ = 0;
  uint16_t maxChunk_ = kMaxChunk;
  std::atomic<RunState> runState_{RunState::Idle};
  uint16_t rackSlotWord_ = 0;
  std::array<uint8_t, kGatewayHandleSize> gatewayHandle_{};
  bool gatewayOpen_ = false;
  std::array<std::string, kPrivilegeLevelCount> passwords_;
  std::string targetType_;
  uint8_t cpuTypeMajor_ = 0;
  uint8_t cpuTypeMinor_ = 0;
  uint8_t majorStatus_ = 0;
  uint8_t minorStatus_ = 0;
  ZvpResult lastStepResult_ = ZvpResult::kSuccess;
  TransferObserver* transferObserver_ = nullptr;
};

}  // namespace engine
