#include "link_state.h"

namespace zvp {
namespace {

LinkState g_link;

void SetDefaults() {
  int32_t count = g_link.loadCount;
  g_link = LinkState{};
  g_link.loadCount = count;
}

// Runs when the library is loaded into a process and when it leaves it.
__attribute__((constructor)) void OnLoad() { OnLibraryNotification(Notification::kProcessAttach); }
__attribute__((destructor)) void OnUnload() { OnLibraryNotification(Notification::kProcessDetach); }

}  // namespace

LinkState& Link() { return g_link; }

bool MatchesOpenLink(int32_t id) {
  return g_link.IsOpen() && (id == kNoLink || id == g_link.linkId);
}

void CloseOpenLink() {
  if (!g_link.IsOpen()) return;
  Io().close(g_link.handle);
  g_link.handle = kNoHandle;
  g_link.linkId = kNoLink;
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
