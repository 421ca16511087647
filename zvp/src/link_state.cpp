#include "link_state.h"

#include <algorithm>
#include <cstring>

namespace zvp {
namespace {

// Initialised at compile time, before the load notification below runs.
constinit LinkState g_link;

void SetDefaults() {
  int32_t count = g_link.loadCount;
  g_link = LinkState{};
  g_link.loadCount = count;
}

// Runs when the library is loaded into a process and when it leaves it. A
// Windows DLL has its own entry point for this (library_entry_win32.cpp).
#if !defined(ZVP_ENTRY_IS_DLLMAIN)
__attribute__((constructor)) void OnLoad() { OnLibraryNotification(Notification::kProcessAttach); }
__attribute__((destructor)) void OnUnload() { OnLibraryNotification(Notification::kProcessDetach); }
#endif

}  // namespace

LinkState& Link() { return g_link; }

bool MatchesOpenLink(int32_t id) {
  return g_link.IsOpen() && (id == kNoLink || id == g_link.linkId);
}

void CloseOpenLink() {
  if (!g_link.IsOpen()) return;
  g_link.readAhead.Clear();
  Io().close(g_link.handle);
  g_link.handle = kNoHandle;
  g_link.linkId = kNoLink;
}

void PurgeOpenPort(Purge what) {
  g_link.readAhead.Clear();
  if (g_link.handle != kNoHandle) Io().purge(g_link.handle, what);
}

std::size_t ReadAhead::Take(uint8_t* buffer, std::size_t size) {
  const std::size_t n = std::min(size, Available());
  std::memcpy(buffer, data_ + start_, n);
  start_ += n;
  return n;
}

void OnLibraryNotification(Notification reason) {
  switch (reason) {
    case Notification::kProcessAttach:
    case Notification::kThreadAttach:
      if (g_link.loadCount == 0) SetDefaults();
      ++g_link.loadCount;
      break;
    case Notification::kProcessDetach:
    case Notification::kThreadDetach:
      if (--g_link.loadCount == 0) CloseOpenLink();
      break;
  }
}

}  // namespace zvp
