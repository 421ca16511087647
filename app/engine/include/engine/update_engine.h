// CUpdateEngine owns the one link to the target device and brings the target
// from the first attach to boot mode and through the firmware transfer. Its
// operations fall into three groups, each declared below under its own
// heading with the source files that define it:
//   1. the link: port parameters, open/close/reset/attach, the baud search
//      and the read time-out;
//   2. the service requests: one mailbox exchange each;
//   3. the update procedure: preparation, boot entry and transfer, built
//      from the other two.
// The three share one set of state (the link, the mailboxes, the status of
// the last exchange), so they stay one class rather than three.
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

// The link.
inline constexpr int32_t kNoLink = -1;
inline constexpr std::size_t kTargetIdSize = 8;

// The service requests.
inline constexpr std::size_t kMailboxSize = 32;
// The record and reply text buffer: as large as the largest EMF record.
inline constexpr std::size_t kTransferBufferSize = firmware::kTransferBufferSize;
inline constexpr uint16_t kMaxChunk = 16400;
inline constexpr std::size_t kProgramNameSize = 20;
inline constexpr std::size_t kGatewayHandleSize = 4;
inline constexpr int32_t kPrivilegeLevelCount = 5;
// Characters of a password that ChangePrivilegeLevel carries: the request's
// password field holds no more.
inline constexpr std::size_t kPasswordFieldLength = 7;

// The update procedure: the privilege level an update needs (boot entry,
// clearing user logic, changing the CPU state), the highest level that has a
// password, and the level the password dialog asks for.
inline constexpr uint8_t kUpdatePrivilegeLevel = 4;

using Mailbox = std::array<uint8_t, kMailboxSize>;

// How a service request travels (defined beside the requests).
struct RequestKind;
// Reads the engine's inner state for the tests (defined in tests/engine).
class EngineTestPeer;

class CUpdateEngine {
 public:
  CUpdateEngine(WindowServices& window, const firmware::FirmwareDescriptor& descriptor,
                const ConnectionSettings& settings, const ZvpApi& zvp = RealZvpApi(),
                Clock& clock = SystemClock());
  // Closes a link still open and wipes the passwords.
  ~CUpdateEngine();
  CUpdateEngine(const CUpdateEngine&) = delete;
  CUpdateEngine& operator=(const CUpdateEngine&) = delete;

  // ======================================================================
  // 1. The link
  // ======================================================================

  // --- Open, close, reset, attach, read time-out (engine_link.cpp) -------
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
  // Sets the link's read time-out; the previous value goes to *previousMs.
  ZvpResult ChangeReadTimeout(int32_t timeoutMs, int32_t* previousMs = nullptr);
  // Puts back the time-out a successful ChangeReadTimeout replaced.
  void RestoreReadTimeout(int32_t timeoutMs);
  // The rate of the link now, or of the next one opened.
  uint32_t BaudRate() const { return baudRate_; }

  // --- Baud search (connect.cpp) -----------------------------------------
  // Finds a rate at which the target answers, attaches and completes the
  // connection (CompleteConnection, below).
  UpdateResult Connect();
  // The first half of Connect: the baud search (or the fixed-rate attempts)
  // up to the first attach, which changes nothing on the target. Returns
  // kOk attached, kPortNotOpened or kNotConnected.
  UpdateResult FindTarget();

  // ======================================================================
  // 2. The service requests: each returns the exchange's result
  // ======================================================================

  // --- Boot and FLASH requests (requests_boot.cpp) -----------------------
  ZvpResult SetZvpParameters(uint16_t first, uint16_t second);
  ZvpResult EnterBootMode(uint8_t* bootStatus);
  ZvpResult ReturnTargetType();
  ZvpResult SetFlashParameters();
  ZvpResult ChangeTargetBaud();
  // Sends the first `length` bytes of the transfer buffer as one record.
  ZvpResult StoreRecord(uint16_t length);

  // --- The CPU's ordinary requests (requests_cpu.cpp) --------------------
  ZvpResult ChangePrivilegeLevel(uint8_t level, uint8_t* grantedLevel);
  ZvpResult Logon();
  ZvpResult Logoff();
  ZvpResult ReturnControlInfo();
  ZvpResult ReturnProgramName();
  ZvpResult ClearTargetLogic();
  ZvpResult ClearFaultTable(uint8_t selector);
  ZvpResult SetPlcState(uint8_t state);

  // --- Gateway requests (requests_gateway.cpp) ---------------------------
  ZvpResult OpenGateway();
  ZvpResult CloseGateway();

  // --- What the last request left ----------------------------------------
  ZvpResult LastStepResult() const { return lastStepResult_; }
  uint8_t MajorStatus() const { return majorStatus_; }
  uint8_t MinorStatus() const { return minorStatus_; }
  uint8_t CpuState() const { return cpuState_; }
  uint8_t CpuTypeMajor() const { return cpuTypeMajor_; }
  uint8_t CpuTypeMinor() const { return cpuTypeMinor_; }
  // The NUL-terminated program name (empty: no program in the target).
  const char* ProgramName() const { return programName_.data(); }
  const std::string& TargetType() const { return targetType_; }

  // ======================================================================
  // 3. The update procedure
  // ======================================================================

  // --- Boot entry (complete_connection.cpp, boot_entry.cpp) --------------
  // What follows the first attach: boot entry, type check, update baud rate.
  UpdateResult CompleteConnection();
  UpdateResult EnterBootDirect();
  UpdateResult EnterBootViaGateway();
  // The reported target type against the release's (kTargetTypeUnknown or kTargetTypeMismatch on failure).
  UpdateResult CheckTargetType();
  // Moves the link and the target to the update baud rate.
  UpdateResult ChangeLinkBaud();

  // --- Preparation (prepare_target.cpp, cpu_state_check.cpp,
  //     level4_password.cpp) ----------------------------------------------
  UpdateResult PrepareTarget();
  UpdateResult CheckCpuState();
  PasswordOutcome AskLevel4Password();
  // The password dialog's Continue: kOk accepted, kPrivilegeFailed refused
  // (after a box).
  UpdateResult SubmitLevel4Password(PasswordDialog& dialog);

  // --- Firmware transfer (transfer_firmware.cpp) -------------------------
  // Erases the target's FLASH, stores every record of the release's EMF
  // files and waits for the checksum verification. Returns kOk, kAborted,
  // kEmfNotOpened, kEmfCorrupted (file not read), kEraseFailed or
  // kStoreFailed (a later store).
  UpdateResult TransferFirmware();
  // Told about every record the transfer reads; none by default. Set before
  // the worker starts; called on the worker thread.
  void SetTransferObserver(TransferObserver* observer) { transferObserver_ = observer; }

  // ======================================================================
  // Run state, shared with the window's thread
  // ======================================================================
  RunState GetRunState() const { return runState_.load(); }
  void SetRunState(RunState state) { runState_.store(state); }
  // Sets `desired` only if the state is `expected`; true if it did.
  bool SwitchRunState(RunState expected, RunState desired) {
    return runState_.compare_exchange_strong(expected, desired);
  }

 private:
  friend class EngineTestPeer;

  // --- The link (engine_link.cpp, connect.cpp) ----------------------------
  // One baud-search attempt at baudRate_: kOk attached, kPortNotOpened,
  // kNotConnected (link closed again).
  UpdateResult TryConnectAtCurrentRate();
  // Empties what a connection fills: texts, program name, passwords.
  void ForgetPreviousRun();
  // Wipes and empties one password.
  void ForgetPassword(int32_t level);
  void PostStatus(std::string text);

  // --- The service requests (service_exchange.cpp) ------------------------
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

  // --- The update procedure (cpu_state_check.cpp, prepare_target.cpp) -----
  // The CPU state box and, on Yes, the requests it offers.
  UpdateResult StopCpuOnRequest(const std::string& message);
  UpdateResult ClearFaultsOnRequest(const std::string& message);
  // Asks with a Yes/No box; on Yes logs on at the update's privilege level,
  // runs `change` and logs off.
  UpdateResult ChangeCpuOnRequest(const std::string& message,
                                  const std::function<UpdateResult()>& change);
  // The user logic clearing of PrepareTarget.
  UpdateResult ClearUserLogic();

  WindowServices& window_;
  const firmware::FirmwareDescriptor& descriptor_;
  const ConnectionSettings& settings_;
  ZvpLibrary zvp_;
  Clock& clock_;

  // The link.
  int32_t linkId_ = kNoLink;
  bool attached_ = false;
  ZvpResult lastLinkResult_ = ZvpResult::kSuccess;
  uint8_t port_ = 1;
  uint32_t baudRate_ = 19200;
  uint8_t parity_ = 1;
  uint8_t mtt_ = 0;
  uint8_t stopBits_ = 0;
  std::array<uint8_t, kTargetIdSize> targetId_{};

  // The service requests: what goes out and what came back.
  Mailbox requestMbox_{};
  Mailbox replyMbox_{};
  // kTransferBufferSize bytes: reply texts, and the record StoreRecord sends.
  std::vector<uint8_t> transferBuffer_;
  uint16_t replyTextLength_ = 0;
  uint16_t maxChunk_ = kMaxChunk;
  ZvpResult lastStepResult_ = ZvpResult::kSuccess;
  uint8_t majorStatus_ = 0;
  uint8_t minorStatus_ = 0;
  uint8_t cpuState_ = 0;
  uint8_t cpuTypeMajor_ = 0;
  uint8_t cpuTypeMinor_ = 0;
  std::array<char, kProgramNameSize> programName_{};
  std::string targetType_;
  uint16_t rackSlotWord_ = 0;
  std::array<uint8_t, kGatewayHandleSize> gatewayHandle_{};
  bool gatewayOpen_ = false;
  std::array<std::string, kPrivilegeLevelCount> passwords_;

  // The update procedure.
  TransferObserver* transferObserver_ = nullptr;
  std::atomic<RunState> runState_{RunState::Idle};
};

}  // namespace engine
