// Request mailboxes can carry a password. Anything that records mailboxes
// (a trace of the exchanges, a log) hides it first.
#pragma once

#include <cstdint>

namespace engine {

// Overwrites the password bytes of a ChangePrivilegeLevel request mailbox
// (32 bytes) with '*'; other mailboxes are left as they are.
void HideSecrets(uint8_t* mailbox);

}  // namespace engine
