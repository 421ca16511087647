// A scripted stand-in for the eight zvp functions: link operations succeed
// or fail as the test says, and each service request gets the reply queued
// for its name (a plain reply with result 0 when nothing is queued).
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/update_engine.h"
#include "engine/zvp_api.h"
#include "journal.h"

namespace engine_test {

// The answer to one request.
struct Reply {
  int32_t result = 0;
  engine::Mailbox mailbox{};   // reply mailbox (results 0, 2 and 4)
  bool withText = false;       // a reply of type 0x94 carrying `text`
  std::vector<uint8_t> text;
  uint8_t major = 0, minor = 0;

  static Reply Ok() { return Reply{}; }
  static Reply Result(int32_t result) { Reply r; r.result = result; return r; }
  static Reply Error(uint8_t major, uint8_t minor);
  static Reply Busy() { return Error(7, 0xFE); }
  static Reply TextBytes(std::vector<uint8_t> text);
  static Reply Text(const std::string& text);
  Reply& Byte(std::size_t offset, uint8_t value) { mailbox[offset] = value; return *this; }
};

// One request as the engine handed it to ZVP_ProcessMessage.
struct SentRequest {
  std::string name;
  int32_t msgType = 0;
  uint8_t textType = 0;
  engine::Mailbox mailbox{};
  uint16_t textLength = 0;
  std::vector<uint8_t> text;
  bool replyTextBuffer = false;  // the engine passed its own reply text buffer
  bool replyLengthGiven = false;
  uint16_t maxChunk = 0;
};

// The request a mailbox carries: "Logon", "ClearFaultTable(1)", ...
std::string RequestName(const engine::Mailbox& mailbox, int32_t msgType);

class FakeZvp {
 public:
  explicit FakeZvp(Journal& journal);
  ~FakeZvp();
  FakeZvp(const FakeZvp&) = delete;
  FakeZvp& operator=(const FakeZvp&) = delete;

  const engine::ZvpApi& Table() const;

  // Queues replies for the request `name`, used in turn.
  void Reply(const std::string& name, engine_test::Reply reply, int times = 1);
  // Used for `name` once its queue is empty.
  void DefaultReply(const std::string& name, engine_test::Reply reply);

  // --- Script of the link ---
  std::set<uint32_t> answeringBauds{19200};  // attach succeeds at these rates
  std::set<uint32_t> refusedBauds;           // the port does not open at these
  std::function<bool(uint32_t)> refuseOpen;  // also refuses an open when true
  std::deque<int32_t> attachResults;         // used first, in turn, when not empty
  std::function<void()> onAttach;            // runs inside each attach
  std::array<uint8_t, 8> attachReplyId{};    // the id an attach reports

  // --- What happened ---
  std::vector<SentRequest> requests;
  bool linkOpen = false;
  uint32_t openBaud = 0;
  int32_t openPort = 0;
  uint8_t openDataBits = 0, openParity = 0, openStopBits = 0;
  int32_t lastEscHunt = -1;
  int32_t comTimeoutMs = 3000;
  int32_t t1Ms = -1;

  // Called through the table.
  int32_t OpenLink(int32_t* linkId, int32_t port, uint32_t baud, uint8_t dataBits, uint8_t parity,
                   uint8_t stopBits);
  int32_t CloseLink(int32_t linkId);
  int32_t ResetLink(int32_t linkId);
  int32_t Connect(int32_t linkId, int32_t escHunt, const uint8_t* targetId, uint32_t* replyId);
  int32_t ProcessMessage(int32_t msgType, uint8_t textType, uint8_t* requestMbox,
                         uint16_t textLength, const uint8_t* textData, uint8_t* replyMbox,
                         uint16_t* replyTextLength, uint8_t* replyText, uint16_t maxChunk,
                         uint8_t* majorStatus, uint8_t* minorStatus);
  int32_t ChangeCOMTimeout(int32_t timeoutMs, int32_t* previousMs);
  int32_t ChangeZVPTimeout_T1(int32_t delayMs);

 private:
  engine_test::Reply NextReply(const std::string& name);

  static constexpr int32_t kLinkId = 4711;
  Journal& journal_;
  std::map<std::string, std::deque<engine_test::Reply>> queued_;
  std::map<std::string, engine_test::Reply> defaults_;
  std::vector<uint8_t> scratch_ = std::vector<uint8_t>(32000);
};

}  // namespace engine_test
