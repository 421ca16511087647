// The DLL's entry point: the system's load and unload notifications, thread
// attach and detach included, drive the library's load count.
#include <windows.h>

#include "link_state.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  using zvp::Notification;
  switch (reason) {
    case DLL_PROCESS_ATTACH: zvp::OnLibraryNotification(Notification::kProcessAttach); break;
    case DLL_THREAD_ATTACH: zvp::OnLibraryNotification(Notification::kThreadAttach); break;
    case DLL_THREAD_DETACH: zvp::OnLibraryNotification(Notification::kThreadDetach); break;
    case DLL_PROCESS_DETACH: zvp::OnLibraryNotification(Notification::kProcessDetach); break;
    default: break;
  }
  return TRUE;  // loading is never refused
}
