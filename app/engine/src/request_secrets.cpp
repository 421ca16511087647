/*
 * Masks, in place, the whole password field of a ChangePrivilegeLevel request mailbox with '*'.
 * Null, text-request and other mailboxes are left unchanged.
 */
#include "engine/request_secrets.h"

#include <cstring>

#include "mailbox_bytes.h"
#include "privilege_mailbox.h"

namespace engine {

void HideSecrets(uint8_t* mailbox) {
  if (mailbox == nullptr || mailbox[kMboxType] == kMboxTypeTextRequest ||
      mailbox[kServiceCodeByte] != kPrivilegeServiceCode) {
    return;
  }
  std::memset(mailbox + kPrivilegePassword, '*', kPrivilegePasswordMax);
}

}  // namespace engine
