/*
 * Points the engine's zvp function table at whichever FakeZvp was constructed last, because the
 * table holds plain functions that reach the fake through free thunks and a file-level pointer.
 * Link calls read and update the open and attach state the test scripts. ProcessMessage first
 * records each request under a name derived from its mailbox. It then answers with the next queued
 * reply for that name, else the name's default, else a plain OK. Only the result codes that carry
 * a reply get the reply mailbox, the status bytes and the reply text copied back.
 */
#include "fake_zvp.h"

#include <algorithm>
#include <cstring>

#include "zvp.h"

namespace engine_test {
namespace {

// Every thunk dereferences this without a check, so a FakeZvp must be alive whenever the engine
// calls through the table.
FakeZvp* g_current = nullptr;

// These are compared with, or written into, mailbox byte 7, which RequestName and ProcessMessage
// treat as the message type.
constexpr uint8_t kTypeTextRequest = 0x80;
constexpr uint8_t kTypeTextReply = 0x94;
constexpr uint8_t kTypeErrorReply = 0xD1;

int32_t OpenThunk(int32_t* id, int32_t port, uint32_t baud, uint8_t bits, uint8_t parity,
                  uint8_t stop) {
  return g_current->OpenLink(id, port, baud, bits, parity, stop);
}
int32_t CloseThunk(int32_t id) { return g_current->CloseLink(id); }
int32_t ResetThunk(int32_t id) { return g_current->ResetLink(id); }
int32_t ConnectThunk(int32_t id, int32_t esc, const uint8_t* target, uint32_t* reply) {
  return g_current->Connect(id, esc, target, reply);
}
int32_t ProcessThunk(int32_t msgType, uint8_t textType, uint8_t* request, uint16_t textLength,
                     const uint8_t* textData, uint8_t* reply, uint16_t* replyTextLength,
                     uint8_t* replyText, uint16_t maxChunk, uint8_t* major, uint8_t* minor) {
  return g_current->ProcessMessage(msgType, textType, request, textLength, textData, reply,
                                   replyTextLength, replyText, maxChunk, major, minor);
}
int32_t ComTimeoutThunk(int32_t ms, int32_t* previous) {
  return g_current->ChangeCOMTimeout(ms, previous);
}
int32_t T1Thunk(int32_t ms) { return g_current->ChangeZVPTimeout_T1(ms); }

// Templates come from the real library: they are pure data.
const engine::ZvpApi kFakeTable = {OpenThunk,    CloseThunk,   ResetThunk,      ConnectThunk,
                                   ProcessThunk, ZVP_InitMbox, ComTimeoutThunk, T1Thunk};

}  // namespace

// The status pair is stored twice: in major and minor, which ProcessMessage hands back through the
// status pointers, and in mailbox bytes 18 and 19. Byte 7 is also set to mark the mailbox as an
// error reply.
Reply Reply::Error(uint8_t major, uint8_t minor) {
  Reply r;
  r.result = ZVP_RESULT_ERROR_REPLY;
  r.major = major;
  r.minor = minor;
  r.mailbox[7] = kTypeErrorReply;
  r.mailbox[18] = major;
  r.mailbox[19] = minor;
  return r;
}

// withText makes ProcessMessage retype the reply mailbox as a text reply and write the text length
// into bytes 18 and 19.
Reply Reply::TextBytes(std::vector<uint8_t> text) {
  Reply r;
  r.withText = true;
  r.text = std::move(text);
  return r;
}

// Copies every byte of the string, including embedded zeros, so "\0\0MAIN\0"s stays seven bytes
// long.
Reply Reply::Text(const std::string& text) {
  return TextBytes(std::vector<uint8_t>(text.begin(), text.end()));
}

// A text request is always named StoreRecord. For any other request, byte 18 selects the service
// and byte 19 is the argument appended in brackets. Example: byte 18 = 0x21 and byte 19 = 4 give
// "ChangePrivilegeLevel(4)". Service 0x00 is named by msgType: 'M' gives SetZvpParameters,
// anything else SetFlashParameters.
std::string RequestName(const engine::Mailbox& m, int32_t msgType) {
  if (m[7] == kTypeTextRequest) return "StoreRecord";
  const std::string arg = "(" + std::to_string(m[19]) + ")";
  switch (m[18]) {
    case 0x00: return msgType == 'M' ? "SetZvpParameters" : "SetFlashParameters";
    case 0x21: return "ChangePrivilegeLevel" + arg;
    // The same service code is named Logoff when byte 19 is 3 and Logon otherwise.
    case 0x20: return m[19] == 3 ? "Logoff" : "Logon";
    case 0x43: return "ReturnControlInfo";
    case 0x03: {
      // Only bytes 12 to 15 equal to 10 0A 00 00 give ReturnProgramName; any other value in them
      // gives ReturnTargetType.
      const bool ordinary = m[12] == 0x10 && m[13] == 0x0A && m[14] == 0 && m[15] == 0;
      return ordinary ? "ReturnProgramName" : "ReturnTargetType";
    }
    case 0x37: return "ClearTargetLogic";
    case 0x01: return "EnterBootMode";
    case 0xFF: return "ChangeTargetBaud";
    case 0x39: return "ClearFaultTable" + arg;
    case 0x23: return "SetPlcState" + arg;
    case 0x62: return "OpenGateway";
    case 0x64: return "CloseGateway";
    default: return "Unknown";
  }
}

// Registering here replaces any earlier instance as the thunks' target.
FakeZvp::FakeZvp(Journal& journal) : journal_(journal) { g_current = this; }

// The pointer is cleared only if it still names this instance, so destroying an older fake does
// not unhook a newer one.
FakeZvp::~FakeZvp() {
  if (g_current == this) g_current = nullptr;
}

const engine::ZvpApi& FakeZvp::Table() const { return kFakeTable; }

// Pushes `times` copies of the reply; a count of zero or less queues nothing.
void FakeZvp::Reply(const std::string& name, engine_test::Reply reply, int times) {
  for (int i = 0; i < times; ++i) queued_[name].push_back(reply);
}

void FakeZvp::DefaultReply(const std::string& name, engine_test::Reply reply) {
  defaults_[name] = std::move(reply);
}

// A queued reply is used up when it is returned, while a default is reused for every request.
// Example: one queued Error plus a default Text gives Error on the first request and Text on every
// later one.
Reply FakeZvp::NextReply(const std::string& name) {
  auto q = queued_.find(name);
  if (q != queued_.end() && !q->second.empty()) {
    engine_test::Reply r = q->second.front();
    q->second.pop_front();
    return r;
  }
  auto d = defaults_.find(name);
  return d != defaults_.end() ? d->second : engine_test::Reply::Ok();
}

int32_t FakeZvp::OpenLink(int32_t* linkId, int32_t port, uint32_t baud, uint8_t dataBits,
                          uint8_t parity, uint8_t stopBits) {
  // An open is refused while a link is already open, at a baud listed in refusedBauds, or whenever
  // refuseOpen returns true. A refused open leaves the recorded state and *linkId unchanged.
  if (linkOpen || refusedBauds.count(baud) != 0 || (refuseOpen && refuseOpen(baud))) {
    journal_.Add("open " + std::to_string(baud) + " refused");
    return ZVP_RESULT_FAILED;
  }
  journal_.Add("open " + std::to_string(baud));
  linkOpen = true;
  openBaud = baud;
  openPort = port;
  openDataBits = dataBits;
  openParity = parity;
  openStopBits = stopBits;
  // Each successful open resets the COM timeout to 3000, which is the "previous" value the first
  // ChangeCOMTimeout on this link hands back.
  comTimeoutMs = 3000;
  *linkId = kLinkId;
  return ZVP_RESULT_OK;
}

int32_t FakeZvp::CloseLink(int32_t linkId) {
  journal_.Add("close");
  if (!linkOpen || linkId != kLinkId) return ZVP_RESULT_FAILED;
  linkOpen = false;
  return ZVP_RESULT_OK;
}

int32_t FakeZvp::ResetLink(int32_t linkId) {
  journal_.Add("reset");
  return linkOpen && linkId == kLinkId ? ZVP_RESULT_OK : ZVP_RESULT_FAILED;
}

// onAttach runs before any check, even when no link is open. The result is a failure unless the id
// matches an open link. Otherwise it is the next scripted attachResults entry, or, with none left,
// success only when the open baud is in answeringBauds.
int32_t FakeZvp::Connect(int32_t linkId, int32_t escHunt, const uint8_t*, uint32_t* replyId) {
  lastEscHunt = escHunt;
  if (onAttach) onAttach();
  int32_t result;
  if (!linkOpen || linkId != kLinkId) {
    result = ZVP_RESULT_FAILED;
  } else if (!attachResults.empty()) {
    result = attachResults.front();
    attachResults.pop_front();
  } else {
    result = answeringBauds.count(openBaud) != 0 ? ZVP_RESULT_OK : ZVP_RESULT_FAILED;
  }
  journal_.Add(result == ZVP_RESULT_OK ? "attach" : "attach failed");
  if (result == ZVP_RESULT_OK && replyId != nullptr) {
    // Packs the eight id bytes into two little-endian words: byte w*4+b goes to bits 8*b of word
    // w. Example: "CPU-" becomes 0x2D555043.
    for (int w = 0; w < 2; ++w) {
      uint32_t word = 0;
      for (int b = 0; b < 4; ++b) word |= static_cast<uint32_t>(attachReplyId[w * 4 + b]) << (8 * b);
      replyId[w] = word;
    }
  }
  return result;
}

int32_t FakeZvp::ProcessMessage(int32_t msgType, uint8_t textType, uint8_t* requestMbox,
                                uint16_t textLength, const uint8_t* textData, uint8_t* replyMbox,
                                uint16_t* replyTextLength, uint8_t* replyText, uint16_t maxChunk,
                                uint8_t* majorStatus, uint8_t* minorStatus) {
  *majorStatus = 0;
  *minorStatus = 0;
  // The status outputs and the reply length are zeroed first, so any path that does not set them
  // reports zeros.
  if (replyTextLength != nullptr) *replyTextLength = 0;
  // As the library does: a text request carries its length in bytes 18-19.
  if (requestMbox[7] == kTypeTextRequest) {
    requestMbox[18] = static_cast<uint8_t>(textLength & 0xFF);
    requestMbox[19] = static_cast<uint8_t>(textLength >> 8);
  }

  SentRequest sent;
  std::memcpy(sent.mailbox.data(), requestMbox, sent.mailbox.size());
  sent.name = RequestName(sent.mailbox, msgType);
  sent.msgType = msgType;
  sent.textType = textType;
  sent.textLength = textLength;
  // The text is captured only when a pointer is given, but textLength is recorded in either case.
  if (textData != nullptr) sent.text.assign(textData, textData + textLength);
  sent.replyTextBuffer = replyText != nullptr;
  sent.replyLengthGiven = replyTextLength != nullptr;
  sent.maxChunk = maxChunk;
  // The request is recorded and journaled before the link check, so a request sent on a closed
  // link still appears. It then fails without using up a queued reply.
  requests.push_back(sent);
  journal_.Add(sent.name);

  if (!linkOpen) return ZVP_RESULT_FAILED;
  engine_test::Reply reply = NextReply(sent.name);
  // Only these three result codes copy a reply mailbox back; any other result leaves the engine's
  // reply mailbox as it was.
  if (reply.result == ZVP_RESULT_OK || reply.result == ZVP_RESULT_ERROR_REPLY ||
      reply.result == ZVP_RESULT_REJECTED) {
    engine::Mailbox m = reply.mailbox;
    // A text reply overrides byte 7 and puts the text length in bytes 18 and 19, low byte first.
    // Example: seven bytes of text give 07 00.
    if (reply.withText) {
      m[7] = kTypeTextReply;
      m[18] = static_cast<uint8_t>(reply.text.size() & 0xFF);
      m[19] = static_cast<uint8_t>(reply.text.size() >> 8);
    }
    std::memcpy(replyMbox, m.data(), m.size());
  }
  if (reply.result == ZVP_RESULT_ERROR_REPLY) {
    *majorStatus = reply.major;
    *minorStatus = reply.minor;
  }
  // Text is delivered only with an OK result. The copy is capped at ZVP_REPLY_TEXT_CAPACITY, but
  // the reported length is the full text size. When the engine passes no buffer, the text goes
  // into scratch_ instead.
  if (reply.result == ZVP_RESULT_OK && reply.withText) {
    uint8_t* into = replyText != nullptr ? replyText : scratch_.data();
    const std::size_t n = std::min<std::size_t>(reply.text.size(), ZVP_REPLY_TEXT_CAPACITY);
    if (n > 0) std::memcpy(into, reply.text.data(), n);
    if (replyTextLength != nullptr) *replyTextLength = static_cast<uint16_t>(reply.text.size());
  }
  return reply.result;
}

// The journal entry is written even when the link is closed. On success the old timeout is handed
// back, which gives the engine a value to restore later.
int32_t FakeZvp::ChangeCOMTimeout(int32_t timeoutMs, int32_t* previousMs) {
  journal_.Add("timeout " + std::to_string(timeoutMs));
  if (!linkOpen) return ZVP_RESULT_FAILED;
  if (previousMs != nullptr) *previousMs = comTimeoutMs;
  comTimeoutMs = timeoutMs;
  return ZVP_RESULT_OK;
}

// T1 is accepted whether or not a link is open.
int32_t FakeZvp::ChangeZVPTimeout_T1(int32_t delayMs) {
  journal_.Add("T1 " + std::to_string(delayMs));
  t1Ms = delayMs;
  return ZVP_RESULT_OK;
}

}  // namespace engine_test
