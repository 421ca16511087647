// One ordered record of what the engine did through its seams: link
// operations, requests, waits, cursors, boxes and dialogs.
#pragma once

#include <string>
#include <vector>

namespace engine_test {

struct Journal {
  std::vector<std::string> entries;
  void Add(std::string entry) { entries.push_back(std::move(entry)); }
  void Clear() { entries.clear(); }
  // The entries that start with `prefix`, in order.
  std::vector<std::string> Only(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& e : entries) {
      if (e.rfind(prefix, 0) == 0) out.push_back(e);
    }
    return out;
  }
};

}  // namespace engine_test
