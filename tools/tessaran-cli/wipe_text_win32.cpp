/*
 * Windows build of WipeText, zeroing through SecureZeroMemory from windows.h.
 */
#include <windows.h>

#include "wipe_text.h"

namespace cli {

void WipeText(std::string& text) { SecureZeroMemory(text.data(), text.size()); }

}  // namespace cli
