// Exports that open, close and reset the link and set its time-outs.
#include "link_state.h"
#include "port_name.h"
#include "transfer.h"
#include "zvp.h"

using namespace zvp;

extern "C" {

ZVP_API int32_t ZVP_OpenLink(int32_t* linkId, int32_t port, uint32_t baudRate, uint8_t dataBits,
                             uint8_t parity, uint8_t stopBits) {
  LinkState& link = Link();
  // Only one link exists per process, so a second open fails until the first is closed.
  if (linkId == nullptr || link.IsOpen()) return ZVP_RESULT_FAILED;

  // The line settings are stored before the device is checked, so even a failed open leaves them
  // changed.
  link.line.baudRate = baudRate;
  link.line.dataBits = dataBits;
  link.line.parity = parity;
  link.line.stopBits = stopBits;

  const std::string device = ResolvePortDevice(port);
  // An empty name means this port number has no device, so the open fails before anything is
  // touched.
  if (device.empty()) return ZVP_RESULT_FAILED;
  const int handle = Io().open(device.c_str());
  if (handle < 0) return ZVP_RESULT_FAILED;

  // Set-up failures are not fatal: the open counts once the port is ours.
  Io().configure(handle, link.line);
  // Every open restores the 3000 ms read time-out, whatever ZVP_ChangeCOMTimeout set before.
  link.readTimeoutMs = kOpenReadTimeoutMs;
  link.handle = handle;
  PurgeOpenPort(Purge::kInputAndOutput);

  const std::time_t now = Io().now();
  // The id is the open time in seconds, cut to 32 bits; a clock that cannot be read gives 0.
  link.linkId = now == static_cast<std::time_t>(-1) ? 0 : static_cast<int32_t>(now);
  *linkId = link.linkId;
  return ZVP_RESULT_OK;
}

ZVP_API int32_t ZVP_CloseLink(int32_t linkId) {
  // Passing -1 closes whichever link is open.
  if (!MatchesOpenLink(linkId)) return ZVP_RESULT_FAILED;
  CloseOpenLink();
  return ZVP_RESULT_OK;
}

ZVP_API int32_t ZVP_ResetLink(int32_t linkId) {
  if (!MatchesOpenLink(linkId)) return ZVP_RESULT_FAILED;
  PurgeOpenPort(Purge::kInputAndOutput);
  SendBreak();
  SendBreak();
  return ZVP_RESULT_OK;
}

ZVP_API int32_t ZVP_ChangeCOMTimeout(int32_t timeoutMs, int32_t* previousMs) {
  LinkState& link = Link();
  // Time-outs belong to an open port.
  if (link.handle == kNoHandle) return ZVP_RESULT_FAILED;
  if (previousMs != nullptr) *previousMs = link.readTimeoutMs;
  // A negative time-out becomes 0.
  link.readTimeoutMs = timeoutMs < 0 ? 0 : timeoutMs;
  return ZVP_RESULT_OK;
}

ZVP_API int32_t ZVP_ChangeZVPTimeout_T1(int32_t delayMs) {
  // This needs no open port, and the value survives close and reopen.
  Link().t1DelayMs = delayMs;
  return ZVP_RESULT_OK;
}

}  // extern "C"
