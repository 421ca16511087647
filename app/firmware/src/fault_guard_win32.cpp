// Nothing is mapped on Windows (mapped_file_win32.cpp), so there is no
// fault to guard against: the body simply runs.
#include "fault_guard.h"

namespace firmware {

bool RunGuarded(const void*, size_t, void (*body)(void*), void* context) {
  body(context);
  return true;
}

}  // namespace firmware
