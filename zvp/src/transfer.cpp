#include "transfer.h"

#include <sys/uio.h>

#include <algorithm>

#include "link_state.h"
#include "wire.h"
#include "zvp.h"

namespace zvp {
namespace {

// One read with the port's time-out semantics: returns at once with what is
// buffered, else waits up to waitMs for the first byte. >0 bytes read, 0
// time-out, -1 error or vanished device.
long ReadSome(uint8_t* buffer, std::size_t size, int waitMs) {
  LinkState& link = Link();
  if (link.handle == kNoHandle) return -1;
  // Bytes read ahead are buffered bytes: they come at once, without a call.
  if (link.readAhead.Available() > 0) return static_cast<long>(link.readAhead.Take(buffer, size));
  switch (Io().waitReadable(link.handle, waitMs)) {
    case WaitResult::kTimedOut: return 0;
    case WaitResult::kFailed: return -1;
    case WaitResult::kReadable: break;
  }
  // What the system holds beyond the count asked comes with the same call,
  // so that the next pieces of a frame or chunk need no call of their own.
  const iovec parts[] = {{buffer, size}, {link.readAhead.Room(), ReadAhead::kCapacity}};
  const long n = Io().read(link.handle, parts, 2);
  // Readable but nothing to read: the device has gone away.
  if (n <= 0) return -1;
  if (static_cast<std::size_t>(n) <= size) return n;
  link.readAhead.Filled(static_cast<std::size_t>(n) - size);
  return static_cast<long>(size);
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

bool WriteExact(std::initializer_list<OutPart> parts, std::size_t* written) {
  const LinkState& link = Link();
  *written = 0;
  if (link.handle == kNoHandle) return false;
  iovec iov[kMaxOutParts];
  int count = 0;
  for (const OutPart& p : parts) {
    if (p.size == 0) continue;
    if (count == kMaxOutParts) return false;
    iov[count++] = {const_cast<uint8_t*>(p.data), p.size};
  }
  // Partial writes resume where the driver stopped, inside a part if need be.
  for (int first = 0; first < count;) {
    long done = Io().write(link.handle, iov + first, count - first);
    if (done <= 0) return false;
    *written += static_cast<std::size_t>(done);
    for (auto left = static_cast<std::size_t>(done); left > 0;) {
      iovec& part = iov[first];
      const std::size_t step = std::min(left, part.iov_len);
      part.iov_base = static_cast<uint8_t*>(part.iov_base) + step;
      part.iov_len -= step;
      left -= step;
      if (part.iov_len == 0) ++first;
    }
  }
  return true;
}

bool WriteExact(const uint8_t* buffer, std::size_t n, std::size_t* written) {
  return WriteExact({{buffer, n}}, written);
}

void DiscardAfterOwnWrite() {
  const LinkState& link = Link();
  if (link.handle == kNoHandle) return;
  Io().drain(link.handle);
  PurgeOpenPort(Purge::kInput);
}

int32_t RecoverFromTransferError() {
  LinkState& link = Link();
  if (link.handle != kNoHandle) link.lastError = Io().takeError(link.handle);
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
