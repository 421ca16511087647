/*
 * Wraps each link-library function so that an engine given TracedZvpApi() in place of the real
 * table gets the same results while each call is logged. A mutex-guarded trace file gets lines
 * timestamped from when it was opened, and an optional echo stream gets one request name per
 * exchange; when either stream is null, its writer does nothing. InitMbox records which template
 * filled the mailbox, and ProcessMessage uses that index to name the request it sends.
 */
#include "exchange_trace.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

#include "engine/request_names.h"
#include "engine/request_secrets.h"
#include "firmware/hex_text.h"
#include "zvp.h"

namespace cli {
namespace {

using Clock = std::chrono::steady_clock;

// Guards the three globals below; lastTemplate is atomic instead.
std::mutex traceMutex;
FILE* traceFile = nullptr;
Clock::time_point traceStart;
FILE* echoFile = nullptr;
// The template the engine filled its request mailbox from last: the
// request the next exchange sends.
std::atomic<int32_t> lastTemplate{-1};

void Echo(const std::string& name) {
  std::lock_guard<std::mutex> lock(traceMutex);
  if (echoFile == nullptr) return;
  std::fprintf(echoFile, "> %s\n", name.c_str());
  std::fflush(echoFile);
}

void Line(const std::string& text) {
  std::lock_guard<std::mutex> lock(traceMutex);
  if (traceFile == nullptr) return;
  // Milliseconds since OpenExchangeTrace, right-aligned in 10 columns: 1234.5 is printed as four
  // spaces followed by 1234.5.
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - traceStart).count();
  std::fprintf(traceFile, "%10.1f ms  %s\n", ms, text.c_str());
  std::fflush(traceFile);
}

int32_t OpenLink(int32_t* id, int32_t port, uint32_t baud, uint8_t data, uint8_t parity,
                 uint8_t stop) {
  const int32_t r = ZVP_OpenLink(id, port, baud, data, parity, stop);
  Line("OpenLink COM" + std::to_string(port) + " " + std::to_string(baud) + " baud, parity " +
       std::to_string(parity) + ", stop " + std::to_string(stop) + " -> " + std::to_string(r));
  return r;
}

int32_t CloseLink(int32_t id) {
  const int32_t r = ZVP_CloseLink(id);
  Line("CloseLink -> " + std::to_string(r));
  return r;
}

int32_t ResetLink(int32_t id) {
  const int32_t r = ZVP_ResetLink(id);
  Line("ResetLink -> " + std::to_string(r));
  return r;
}

int32_t Connect(int32_t id, int32_t escHunt, const uint8_t* targetId, uint32_t* replyId) {
  Echo("attach");
  const int32_t r = ZVP_Connect(id, escHunt, targetId, replyId);
  Line("Connect escHunt " + std::to_string(escHunt) + " -> " + std::to_string(r));
  return r;
}

int32_t ProcessMessage(int32_t msgType, uint8_t textType, uint8_t* request, uint16_t textLength,
                       const uint8_t* text, uint8_t* reply, uint16_t* replyLength,
                       uint8_t* replyText, uint16_t maxChunk, uint8_t* major, uint8_t* minor) {
  // The dump is taken from a copy with its secrets hidden, so the mailbox that is actually sent
  // keeps its bytes.
  uint8_t shown[ZVP_MAILBOX_SIZE];
  std::copy(request, request + ZVP_MAILBOX_SIZE, shown);
  engine::HideSecrets(shown);
  // Named from the unhidden mailbox and the last template index, and before the call, so the echo
  // appears as the request goes out.
  Echo(RequestTemplateName(lastTemplate, request));
  const auto start = Clock::now();
  const int32_t r = ZVP_ProcessMessage(msgType, textType, request, textLength, text, reply,
                                       replyLength, replyText, maxChunk, major, minor);
  const double took = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  char head[160];
  std::snprintf(head, sizeof head, "ProcessMessage '%c' text %u bytes -> %d, major %u minor %u, %.1f ms",
                static_cast<char>(msgType), static_cast<unsigned>(textLength), static_cast<int>(r),
                static_cast<unsigned>(*major), static_cast<unsigned>(*minor), took);
  std::string line = std::string(head) + "\n             request " + firmware::HexDump(shown, ZVP_MAILBOX_SIZE);
  // The reply mailbox is dumped only for these three results; for any other result only the
  // request is dumped.
  if (r == ZVP_RESULT_OK || r == ZVP_RESULT_ERROR_REPLY || r == ZVP_RESULT_REJECTED) {
    line += "\n             reply   " + firmware::HexDump(reply, ZVP_MAILBOX_SIZE);
    // replyLength may be null, and only a nonzero length is written; the reply text's bytes never
    // are.
    if (replyLength != nullptr && *replyLength > 0) {
      line += "\n             reply text " + std::to_string(*replyLength) + " bytes";
    }
  }
  Line(line);
  return r;
}

int32_t ChangeCOMTimeout(int32_t ms, int32_t* previous) {
  const int32_t r = ZVP_ChangeCOMTimeout(ms, previous);
  Line("ChangeCOMTimeout " + std::to_string(ms) + " ms -> " + std::to_string(r));
  return r;
}

int32_t ChangeT1(int32_t ms) {
  const int32_t r = ZVP_ChangeZVPTimeout_T1(ms);
  Line("ChangeZVPTimeout_T1 " + std::to_string(ms) + " ms -> " + std::to_string(r));
  return r;
}

int32_t InitMbox(int32_t index, uint8_t* mailbox) {
  // Stored before the mailbox is built so that the following ProcessMessage can name its request
  // by this template.
  lastTemplate = index;
  return ZVP_InitMbox(index, mailbox);
}

// Aggregate initialization, so the order must match the field order of engine::ZvpApi.
constexpr engine::ZvpApi kTracedApi = {OpenLink,       CloseLink, ResetLink,        Connect,
                                       ProcessMessage, InitMbox,  ChangeCOMTimeout, ChangeT1};

}  // namespace

bool OpenExchangeTrace(const std::string& path) {
  std::lock_guard<std::mutex> lock(traceMutex);
  // Mode "w" truncates an existing file, and the start time is reset even when the open fails.
  traceFile = std::fopen(path.c_str(), "w");
  traceStart = Clock::now();
  return traceFile != nullptr;
}

void CloseExchangeTrace() {
  std::lock_guard<std::mutex> lock(traceMutex);
  if (traceFile != nullptr) std::fclose(traceFile);
  traceFile = nullptr;
}

void EchoRequestNames(FILE* out) {
  std::lock_guard<std::mutex> lock(traceMutex);
  // Passing nullptr stops the echo; the stream is never closed here.
  echoFile = out;
}

std::string RequestTemplateName(int32_t index, const uint8_t* mailbox) {
  if (const char* name = engine::RequestName(index, mailbox)) return name;
  return "template " + std::to_string(index);
}

const engine::ZvpApi& TracedZvpApi() { return kTracedApi; }

}  // namespace cli
