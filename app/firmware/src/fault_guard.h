// Reading a mapped file safely: when another program cuts the file short
// while it is mapped, touching the pages beyond its new end raises SIGBUS.
// Inside a guarded call that signal, for an address in the guarded range,
// ends the call instead of the process. Every other SIGBUS goes on to the
// handler that was there before (by default, the end of the process).
#pragma once

#include <cstddef>

namespace firmware {

// Runs body(context) on this thread. False when a SIGBUS for an address in
// [begin, begin + size) cut it off; the body must then hold nothing that
// needs releasing, as it does not return.
bool RunGuarded(const void* begin, size_t size, void (*body)(void*), void* context);

}  // namespace firmware
