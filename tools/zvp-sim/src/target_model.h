// The target's state and its answers to service requests, without any I/O:
// the server hands it each request mailbox (with its text) and sends back
// what it answers.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "service_layout.h"
#include "target_status.h"
#include "zvpsim/scenario.h"
#include "zvpsim/simulator.h"

namespace zvpsim {

using layout::Mailbox;

// A request as the target tells it apart, with its addressee.
struct Classified {
  Request request = Request::kUnknown;
  int module = -1;              // index into the modules when sent through a gateway
  bool unknownAddress = false;  // bytes 12-15 name neither the CPU nor an open gateway
};

struct Answer {
  enum class Kind { kPlain, kText, kError };
  Kind kind = Kind::kPlain;
  Mailbox mailbox{};
  std::vector<uint8_t> text;
  Status status{0, 0};
  int workMs = 0;                       // how long the target works before it answers
  std::optional<LineSettings> newLine;  // takes effect once the reply is through
  std::string result;
};

// Answers built on a request mailbox: the reply keeps the request's bytes
// 0-17 (addresses and handle) and carries the answer from byte 18 on.
Answer PlainAnswer(const Mailbox& request, std::string result);
Answer TextAnswer(const Mailbox& request, std::vector<uint8_t> text, std::string result);
Answer ErrorAnswer(const Mailbox& request, Status status, std::string result);

class TargetModel {
 public:
  explicit TargetModel(const Scenario& scenario);

  Classified Classify(uint8_t frameType, const Mailbox& request) const;
  // Number of the record a StoreRecord to that addressee would be.
  int NextRecordNumber(const Classified& c) const;
  Answer Handle(const Classified& c, const Mailbox& request, const std::vector<uint8_t>& text);

  // An attach frame arrived: a new session with the default privilege.
  void Attach();
  void NoteHangUp() { ++state_.hangUps; }
  // Whether stored records are kept (for the API) or only counted.
  void KeepRecords(bool keep) { keepRecords_ = keep; }
  void SetLine(const LineSettings& line) { state_.line = line; }
  const LineSettings& Line() const { return state_.line; }
  const std::string& Id() const { return scenario_.id; }

  const TargetState& State() const { return state_; }

 private:
  // Answers to the CPU's ordinary services (cpu_requests.cpp).
  Answer ChangePrivilege(const Mailbox& m);
  Answer Session(const Mailbox& m, bool logon);
  Answer ControlInfo(const Mailbox& m);
  Answer ProgramName(const Mailbox& m);
  Answer ClearLogic(const Mailbox& m);
  Answer ClearFaults(const Mailbox& m);
  Answer PlcState(const Mailbox& m);
  Answer OpenGateway(const Mailbox& m);
  Answer CloseGateway(const Mailbox& m);
  // Answers to the boot and FLASH services (flash_requests.cpp).
  Answer EnterBoot(const Classified& c, const Mailbox& m);
  Answer FlashParameters(const Classified& c, const Mailbox& m);
  Answer TargetType(const Classified& c, const Mailbox& m);
  Answer ChangeBaud(const Classified& c, const Mailbox& m);
  Answer StoreRecord(const Classified& c, const Mailbox& m, const std::vector<uint8_t>& text);

  uint8_t OpenLevel() const;
  FlashState& FlashOf(int module);
  const FlashState& FlashOf(int module) const;
  void StartFlashSession(int module);

  const Scenario scenario_;
  TargetState state_;
  std::map<uint32_t, int> gateways_;  // open handle -> module index
  uint8_t handleCounter_ = 0;
  bool keepRecords_ = true;
  std::vector<bool> damaged_;         // per device (0 = CPU, 1 + i = module i): a record was refused
};

}  // namespace zvpsim
