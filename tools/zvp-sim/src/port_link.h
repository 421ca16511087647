// The COM<n> link of the ports folder, which leads libzvp to the target.
#pragma once

#include <string>

namespace zvpsim {

// The link for COM<port>, in the folder where libzvp looks as the
// environment stands now.
std::string PortLinkPath(int port);

// Points the link at `device`, creating the folder if needed. An existing
// link is replaced only when it is dangling or leads to a pseudo-terminal:
// a link to another device (a user's real adapter) or a plain file is kept
// and the call fails.
bool PointPortLink(const std::string& linkPath, const std::string& device, std::string& error);

// Removes the link if it still leads to `device`.
void RemovePortLink(const std::string& linkPath, const std::string& device);

}  // namespace zvpsim
