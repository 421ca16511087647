// Windows backend of the port table: the communications API on COM ports.
//
// The table speaks of small integer handles; each one indexes a slot that
// holds the port's HANDLE, the read time-out last given to the driver and a
// byte taken while waiting for input (the communications API has no way to
// wait for a byte without reading it).
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <mutex>

#include "port_io.h"

namespace zvp {
namespace {

// Driver queue sizes asked for at open, receive and transmit.
constexpr DWORD kQueueBytes = 17480;
// The line settings every port starts from before the caller's values.
constexpr char kDefaultMode[] = "19200,o,8,1";
// Purges at open and reset: both buffers, and anything still pending.
constexpr DWORD kPurgeAll = PURGE_RXCLEAR | PURGE_TXCLEAR | PURGE_RXABORT | PURGE_TXABORT;
constexpr DWORD kNoReadTimeoutSet = MAXDWORD;

struct PortSlot {
  HANDLE handle = INVALID_HANDLE_VALUE;
  DWORD readTimeoutMs = kNoReadTimeoutSet;  // what the driver was last told
  bool holdsByte = false;
  uint8_t heldByte = 0;
};

constexpr int kMaxPorts = 8;
PortSlot g_slots[kMaxPorts];
std::mutex g_slotsMutex;

PortSlot* SlotOf(int handle) {
  if (handle < 0 || handle >= kMaxPorts) return nullptr;
  PortSlot* slot = &g_slots[handle];
  return slot->handle != INVALID_HANDLE_VALUE ? slot : nullptr;
}

int OpenExclusive(const char* devicePath) {
  // No sharing: a second opener, here or in another program, is refused.
  HANDLE h = ::CreateFileA(devicePath, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return -1;
  // Only a communications device: a file or NUL behind the name must never
  // receive protocol bytes.
  DCB probe{};
  probe.DCBlength = sizeof probe;
  if (::GetFileType(h) != FILE_TYPE_CHAR || !::GetCommState(h, &probe)) {
    ::CloseHandle(h);
    ::SetLastError(ERROR_FILE_NOT_FOUND);
    return -1;
  }
  std::lock_guard<std::mutex> lock(g_slotsMutex);
  for (int i = 0; i < kMaxPorts; ++i) {
    if (g_slots[i].handle == INVALID_HANDLE_VALUE) {
      g_slots[i] = PortSlot{};
      g_slots[i].handle = h;
      return i;
    }
  }
  ::CloseHandle(h);
  ::SetLastError(ERROR_TOO_MANY_OPEN_FILES);
  return -1;
}

// Read time-outs with the link's semantics: what is buffered comes at once,
// else the read waits up to ms for the first byte. 0 means return at once.
bool SetReadTimeout(PortSlot& slot, DWORD ms) {
  if (slot.readTimeoutMs == ms) return true;
  COMMTIMEOUTS t{};
  t.ReadIntervalTimeout = MAXDWORD;
  t.ReadTotalTimeoutMultiplier = ms == 0 ? 0 : MAXDWORD;
  t.ReadTotalTimeoutConstant = ms;
  t.WriteTotalTimeoutMultiplier = 0;  // writes have no time-out
  t.WriteTotalTimeoutConstant = 0;
  if (!::SetCommTimeouts(slot.handle, &t)) {
    slot.readTimeoutMs = kNoReadTimeoutSet;
    return false;
  }
  slot.readTimeoutMs = ms;
  return true;
}

void Configure(int handle, const LineSettings& s) {
  PortSlot* slot = SlotOf(handle);
  if (slot == nullptr) return;
  ::SetupComm(slot->handle, kQueueBytes, kQueueBytes);
  ::SetCommMask(slot->handle, 0);
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  ::BuildCommDCBA(kDefaultMode, &dcb);
  dcb.fBinary = TRUE;
  dcb.fDtrControl = s.dtrOn ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
  dcb.fRtsControl = s.rtsOn ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE;
  // The codes are the DCB's own (NOPARITY..SPACEPARITY, ONESTOPBIT,
  // ONE5STOPBITS, TWOSTOPBITS), passed through; 1.5 stop bits exist here.
  dcb.BaudRate = s.baudRate;
  dcb.ByteSize = s.dataBits;
  dcb.Parity = s.parity;
  dcb.StopBits = s.stopBits;
  ::SetCommState(slot->handle, &dcb);
  slot->readTimeoutMs = kNoReadTimeoutSet;
  SetReadTimeout(*slot, 3000);
}

WaitResult WaitReadable(int handle, int timeoutMs) {
  PortSlot* slot = SlotOf(handle);
  if (slot == nullptr) return WaitResult::kFailed;
  if (slot->holdsByte) return WaitResult::kReadable;
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  for (;;) {
    // Rounded up and asked again if the driver returns early, so that a
    // time-out never ends before the full time has passed.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (!SetReadTimeout(*slot, left > 0 ? static_cast<DWORD>(left) : 0)) return WaitResult::kFailed;
    DWORD got = 0;
    if (!::ReadFile(slot->handle, &slot->heldByte, 1, &got, nullptr)) return WaitResult::kFailed;
    if (got == 1) {
      slot->holdsByte = true;
      return WaitResult::kReadable;
    }
    if (Clock::now() >= deadline) return WaitResult::kTimedOut;
  }
}

long Read(int handle, const iovec* parts, int count) {
  PortSlot* slot = SlotOf(handle);
  if (slot == nullptr) return -1;
  long total = 0;
  std::size_t offset = 0;
  if (slot->holdsByte && count > 0 && parts[0].iov_len > 0) {
    static_cast<uint8_t*>(parts[0].iov_base)[0] = slot->heldByte;
    slot->holdsByte = false;
    total = 1;
    offset = 1;
  }
  // Whatever else is buffered, without waiting.
  if (!SetReadTimeout(*slot, 0)) return total > 0 ? total : -1;
  for (int i = 0; i < count; ++i, offset = 0) {
    const DWORD want = static_cast<DWORD>(parts[i].iov_len - offset);
    if (want == 0) continue;
    DWORD got = 0;
    if (!::ReadFile(slot->handle, static_cast<uint8_t*>(parts[i].iov_base) + offset, want, &got,
                    nullptr)) {
      return total > 0 ? total : -1;
    }
    total += static_cast<long>(got);
    if (got < want) break;
  }
  return total;
}

long Write(int handle, const iovec* parts, int count) {
  PortSlot* slot = SlotOf(handle);
  if (slot == nullptr) return -1;
  long total = 0;
  for (int i = 0; i < count; ++i) {
    DWORD done = 0;
    const DWORD want = static_cast<DWORD>(parts[i].iov_len);
    if (!::WriteFile(slot->handle, parts[i].iov_base, want, &done, nullptr)) {
      return total > 0 ? total : -1;
    }
    total += static_cast<long>(done);
    if (done < want) break;
  }
  return total;
}

// On a communications device this returns when the transmit queue is empty.
void Drain(int handle) {
  if (PortSlot* slot = SlotOf(handle)) ::FlushFileBuffers(slot->handle);
}

void PurgeBuffers(int handle, Purge what) {
  PortSlot* slot = SlotOf(handle);
  if (slot == nullptr) return;
  slot->holdsByte = false;  // a byte taken while waiting was still the driver's
  ::PurgeComm(slot->handle, what == Purge::kInput ? PURGE_RXCLEAR : kPurgeAll);
}

void SetBreak(int handle, bool on) {
  PortSlot* slot = SlotOf(handle);
  if (slot == nullptr) return;
  if (on) {
    ::SetCommBreak(slot->handle);
  } else {
    ::ClearCommBreak(slot->handle);
  }
}

void Close(int handle) {
  std::lock_guard<std::mutex> lock(g_slotsMutex);
  if (PortSlot* slot = SlotOf(handle)) {
    ::CloseHandle(slot->handle);
    *slot = PortSlot{};
  }
}

void SleepMs(int ms) {
  if (ms > 0) ::Sleep(static_cast<DWORD>(ms));
}

std::time_t Now() { return std::time(nullptr); }

int64_t SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int TakeError(int handle) {
  const DWORD error = ::GetLastError();
  if (PortSlot* slot = SlotOf(handle)) {
    DWORD flags = 0;
    COMSTAT status{};
    ::ClearCommError(slot->handle, &flags, &status);
  }
  return static_cast<int>(error);
}

constexpr PortIo kWin32PortIo = {
    OpenExclusive, Configure, WaitReadable, Read, Write,    Drain,
    PurgeBuffers,  SetBreak,  Close,        SleepMs, Now,   SteadyMs,
    TakeError,
};

}  // namespace

const PortIo& SystemPortIo() { return kWin32PortIo; }

}  // namespace zvp
