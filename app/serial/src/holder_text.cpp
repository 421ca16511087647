/*
 * Formats a lock holder for messages, adding the command name when it is known.
 */
#include "serial/lock_holder.h"

namespace serial {

std::string HolderText(const LockHolder& holder) {
  std::string text = "process " + std::to_string(holder.pid);
  if (!holder.name.empty()) text += " (" + holder.name + ")";
  return text;
}

}  // namespace serial
