#include "transfer.h"

#include <algorithm>
#include <cerrno>

#include "link_state.h"
#include "wire.h"
#include "zvp.h"

namespace zvp {
namespace {

// One read with the port's time-out semantics: returns at once with what is
// buffered, else waits up to waitMs for the first byte. >0 bytes read, 0
// time-out, -1 error or vanished device.
long ReadSome(uint8_t* buffer, std::size_t size, int waitMs) {
  const LinkState& link = Link();
  if (link.handle == kNoHandle) return -1;
  switch (Io().waitReadable(link.handle, waitMs)) {
    case WaitResult::kTimedOut: return 0;
    case WaitResult::kFailed: return -1;
    case WaitResult::kReadable: break;
  }
  long n = Io().read(link.handle, buffer, size);
  // Readable but nothing to read: the device has gone away.
  return n > 0 ? n : -1;
}

// Drops bytes one at a time until an ESC arrives, into *first. The whole hunt
// gets the read time-out once, counted from its start, so that a line that
// keeps talking without ever sending ESC (noise, another device's sentences)
// cannot hold it longer than a silent one.
bool HuntEsc(uint8_t* first) {
  const int64_t deadline = Io().steadyMs() + Link().readTimeoutMs;
  for (;;) {
    const int64_t left = std::max<int64_t>(0, deadline - Io().steadyMs());
    if (ReadSome(first, 1, static_cast<int>(left)) <= 0) return false;
    if (*first == wire::kEsc) return true;
    if (Io().steadyMs() > deadline) return false;
  }
}

}  // namespace

bool ReadExact(uint8_t* buffer, std::size_t n, std::size_t* got, bool escHunt) {
  std::size_t total = 0;
  *got = 0;
  if (escHunt) {
    if (!HuntEsc(buffer)) return false;
    total = 1;
    *got = 1;
  }
  while (total < n) {
    long count = ReadSome(buffer + total, n - total, Link().readTimeoutMs);
    if (count <= 0) return false;
    total += static_cast<std::size_t>(count);
    *got = total;
  }
  return true;
}

bool WriteExact(const uint8_t* buffer, std::size_t n, std::size_t* written) {
  const LinkState& link = Link();
  std::size_t total = 0;
  *written = 0;
  if (link.handle == kNoHandle) return false;
  while (total < n) {
    long count = Io().write(link.handle, buffer + total, n - total);
    if (count <= 0) return false;
    total += static_cast<std::size_t>(count);
    *written = total;
  }
  return true;
}

void DiscardAfterOwnWrite() {
  const LinkState& link = Link();
  if (link.handle == kNoHandle) return;
  Io().drain(link.handle);
  Io().purge(link.handle, Purge::kInput);
}

int32_t RecoverFromTransferError() {
  Link().lastError = errno;
  DiscardAfterOwnWrite();
  return ZVP_RESULT_FAILED;
}

void WaitT1() { Io().sleepMs(Link().t1DelayMs); }

}  // namespace zvp

namespace zvp {

void SendBreak() {
  const int handle = Link().handle;
  Io().setBreak(handle, true);
  Io().sleepMs(kBreakMs);
  Io().setBreak(handle, false);
  Io().sleepMs(kAfterBreakMs);
}

}  // namespace zvp
