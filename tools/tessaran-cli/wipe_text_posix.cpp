/*
 * POSIX build of WipeText, zeroing through explicit_bzero from string.h.
 */
#include <string.h>

#include "wipe_text.h"

namespace cli {

void WipeText(std::string& text) { ::explicit_bzero(text.data(), text.size()); }

}  // namespace cli
